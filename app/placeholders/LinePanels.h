#pragma once

#include "CrossLineSetWidget.h"
#include "LineForm.h"
