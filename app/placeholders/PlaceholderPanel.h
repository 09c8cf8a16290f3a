#pragma once

#include <QWidget>

// A side panel waiting for its subsystem: a titled box of fixed height, so
// the panel area stacks and scrolls it like the real one.
class PlaceholderPanel : public QWidget
{
    Q_OBJECT

public:
    PlaceholderPanel(const QString& title, int height, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_strTitle;
};
