#pragma once

#include <QString>

// The shared style sheets for one size index. The hub's builders pass the
// index chosen at start-up; tests pass every index.
namespace StyleSheets {
QString toolButton(int sizeIndex);
QString pushButton(int sizeIndex);
QString comboBox(int sizeIndex);
QString checkBox(int sizeIndex);
QString radioButton(int sizeIndex);
QString lineEdit(int sizeIndex);
QString spinBox(int sizeIndex);
QString slider(int sizeIndex);
} // namespace StyleSheets
