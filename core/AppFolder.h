#pragma once

#include <QString>

// The one writable folder that holds every setting, template, history entry and
// default export folder: $ZELTORA_HOME when set, else the per-user data location.
// Every "application folder" path goes through appFolder().
QString appFolder();

// Creates the data folder, checks that it is writable and makes it the working
// folder. On failure returns false with a message for the operator.
bool prepareAppFolder(QString* errorMessage);
