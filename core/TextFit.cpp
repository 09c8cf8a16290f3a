#include "TextFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QVariant>

#include <algorithm>

namespace {

// The limits the form gave a widget, and those fitTexts set last, kept on the
// widget so that the next language starts again from the form's.
const char* const kFormMinimum = "textFitFormMinimumWidth";
const char* const kFormMaximum = "textFitFormMaximumWidth";
const char* const kFitMinimum = "textFitMinimumWidth";
const char* const kFitMaximum = "textFitMaximumWidth";

// Qt's own gap between an icon and the text beside it.
const int kIconGap = 4;

int buttonTextWidth(const QAbstractButton* button)
{
    return button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
}

int iconWidth(const QAbstractButton* button)
{
    return button->icon().isNull() ? 0 : button->iconSize().width() + kIconGap;
}

int labelWidth(const QLabel* label)
{
    // A wrapping label takes its width from the layout and grows in height.
    if (label->wordWrap())
        return 0;
    const QPixmap* picture = label->pixmap();
    const bool hasPicture = picture && !picture->isNull();
    // A picture scaled to the label fits any width.
    if ((label->text().isEmpty() && !hasPicture) || (hasPicture && label->hasScaledContents()))
        return 0;
    return label->sizeHint().width();
}

int comboWidth(const QComboBox* combo)
{
    if (combo->isEditable())
        return 0;
    const QFontMetrics fm = combo->fontMetrics();
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i) {
        const int icon = combo->itemIcon(i).isNull() ? 0 : combo->iconSize().width() + kIconGap;
        widest = qMax(widest, fm.horizontalAdvance(combo->itemText(i)) + icon);
    }
    // Colour swatches and the like: nothing to read.
    if (combo->itemText(0).isEmpty() && widest <= combo->iconSize().width() + kIconGap)
        return 0;
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = false;
    opt.currentText = combo->currentText();
    opt.iconSize = combo->iconSize();
    return combo->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(widest, fm.height()), combo).width();
}

int pushButtonWidth(const QPushButton* button)
{
    QStyleOptionButton opt;
    opt.initFrom(button);
    // Without the text: some styles give every button with a text a least
    // width, which says nothing about the text.
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    if (button->isFlat())
        opt.features |= QStyleOptionButton::Flat;
    if (button->autoDefault())
        opt.features |= QStyleOptionButton::AutoDefaultButton;
    if (button->menu())
        opt.features |= QStyleOptionButton::HasMenu;
    const QSize content(buttonTextWidth(button) + iconWidth(button), button->fontMetrics().height());
    return button->style()->sizeFromContents(QStyle::CT_PushButton, &opt, content, button).width();
}

int toolButtonWidth(const QToolButton* button)
{
    // A tool button shows its text when it is set to, or when it has no icon.
    const bool iconOnly = button->toolButtonStyle() == Qt::ToolButtonIconOnly && !button->icon().isNull();
    if (button->text().isEmpty() || iconOnly)
        return 0;
    QStyleOptionToolButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    opt.toolButtonStyle = button->icon().isNull() ? Qt::ToolButtonTextOnly : button->toolButtonStyle();
    if (button->autoRaise())
        opt.state |= QStyle::State_AutoRaise;
    const QFontMetrics fm = button->fontMetrics();
    int width = buttonTextWidth(button);
    int height = fm.height();
    if (opt.toolButtonStyle == Qt::ToolButtonTextBesideIcon) {
        width += iconWidth(button);
        height = qMax(height, button->iconSize().height());
    } else if (opt.toolButtonStyle == Qt::ToolButtonTextUnderIcon) {
        width = qMax(width, button->iconSize().width());
        height += button->iconSize().height();
    }
    if (button->popupMode() == QToolButton::MenuButtonPopup)
        width += button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, button);
    return button->style()->sizeFromContents(QStyle::CT_ToolButton, &opt, QSize(width, height), button).width();
}

bool fits(const QWidget* w)
{
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w)
           || qobject_cast<const QComboBox*>(w);
}

struct Limits
{
    QWidget* widget;
    int minimum; // as the form set them
    int maximum;
    int need = 0;
};

// The form's limits, unless someone other than fitTexts has changed them
// since its last call: then theirs are the form's now.
Limits formLimits(QWidget* w)
{
    Limits l{w, w->minimumWidth(), w->maximumWidth()};
    const QVariant lastMinimum = w->property(kFitMinimum);
    if (lastMinimum.isValid() && lastMinimum.toInt() == l.minimum && w->property(kFitMaximum).toInt() == l.maximum) {
        l.minimum = w->property(kFormMinimum).toInt();
        l.maximum = w->property(kFormMaximum).toInt();
    }
    return l;
}

bool pinned(const Limits& l)
{
    return l.minimum > 0 || l.maximum < QWIDGETSIZE_MAX;
}

// The least width a layout gives the widget by itself, limits aside.
int ownMinimum(const QWidget* w)
{
    const QSizePolicy::Policy policy = w->sizePolicy().horizontalPolicy();
    if (policy == QSizePolicy::Ignored)
        return 0;
    if (policy & QSizePolicy::ShrinkFlag)
        return w->minimumSizeHint().width();
    return qMax(w->sizeHint().width(), w->minimumSizeHint().width());
}

// At least need wide, the form's minimum only where it set one when
// raiseMinimum is false; a maximum below need rises to it.
void apply(const Limits& l, bool raiseMinimum)
{
    QWidget* w = l.widget;
    w->setMinimumWidth(raiseMinimum || l.minimum > 0 ? qMax(l.minimum, l.need) : l.minimum);
    w->setMaximumWidth(qMax(l.maximum, l.need));
    w->setProperty(kFormMinimum, l.minimum);
    w->setProperty(kFormMaximum, l.maximum);
    w->setProperty(kFitMinimum, w->minimumWidth());
    w->setProperty(kFitMaximum, w->maximumWidth());
}

int depth(const QWidget* w)
{
    int n = 0;
    for (; w; w = w->parentWidget())
        ++n;
    return n;
}

} // namespace

namespace TextFit {

int neededWidth(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return labelWidth(label);
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return comboWidth(combo);
    if (auto* tool = qobject_cast<const QToolButton*>(widget))
        return toolButtonWidth(tool);
    if (auto* push = qobject_cast<const QPushButton*>(widget))
        return push->text().isEmpty() ? 0 : pushButtonWidth(push);
    if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget))
        return static_cast<const QAbstractButton*>(widget)->text().isEmpty() ? 0 : widget->sizeHint().width();
    return 0;
}

void fitTexts(QWidget* root)
{
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    QList<Limits> texts;
    QList<QWidget*> containers;
    for (QWidget* w : qAsConst(widgets)) {
        if (fits(w)) {
            Limits l = formLimits(w);
            l.need = neededWidth(w);
            texts << l;
        } else if (w->layout() && !w->isWindow()) {
            // A window's layout keeps the window's least size itself.
            containers << w;
        }
    }
    // Widgets the form gave one fixed width make a column (the labels of a
    // panel's rows, say): they keep sharing one width, the widest needed.
    QHash<int, int> columns;
    const auto column = [](const Limits& l) { return l.need > 0 && l.minimum > 0 && l.minimum == l.maximum; };
    for (const Limits& l : qAsConst(texts))
        if (column(l))
            columns[l.minimum] = qMax(columns.value(l.minimum), l.need);
    for (Limits& l : texts) {
        if (column(l))
            l.need = columns.value(l.minimum);
        // Nothing to pin where the form pinned nothing and the layout gives
        // the widget its text's width by itself: its width keeps following
        // texts set later.
        if (!pinned(l) && ownMinimum(l.widget) >= l.need)
            l.need = 0;
        apply(l, true);
    }
    // A width the form pinned on a row or group is no less than what its
    // layout now needs: inner ones first, as the outer ones hold them.
    std::stable_sort(containers.begin(), containers.end(),
                     [](const QWidget* a, const QWidget* b) { return depth(a) > depth(b); });
    for (QWidget* w : qAsConst(containers)) {
        // Brought up to date at once: it tells its parent's layout of a new minimum.
        w->layout()->activate();
        Limits l = formLimits(w);
        l.need = w->layout()->totalMinimumSize().width();
        apply(l, false);
    }
}

} // namespace TextFit
