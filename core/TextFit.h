#pragma once

class QWidget;

// Widths that follow the texts: every panel calls fitTexts on itself after
// it has set the texts of a language, so that no label, button, check box,
// radio button or combo box is narrower than its text at any size index.
namespace TextFit {

// The width the widget needs to show its whole text with its icon, indicator
// or picture, as its style draws it; 0 for a widget without a text to fit (a
// picture button, a wrapping label, an editable combo box).
int neededWidth(const QWidget* widget);

// Gives every such widget at and below root at least the width it needs, and
// lets it grow that far where the form pinned a narrower maximum; widgets the
// form gave one fixed width (a column of row labels) grow together. Then does
// the same for the rows and groups holding them, where the form pinned their
// width, so that no layout squeezes a text. Where the form's own limits are
// wider they stay, and a later call with shorter texts goes back to them.
void fitTexts(QWidget* root);

} // namespace TextFit
