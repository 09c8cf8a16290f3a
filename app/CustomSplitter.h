#pragma once

#include <QSplitter>
#include <QSplitterHandle>

// A splitter whose handles report the end of a drag, so the owner can store
// the positions once per drag instead of on every move.
class CustomSplitter : public QSplitter
{
    Q_OBJECT

public:
    explicit CustomSplitter(QWidget* parent = nullptr);
    explicit CustomSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

signals:
    // A handle of this splitter was released after a press.
    void saveDataSIGNAL();

protected:
    QSplitterHandle* createHandle() override;
};

class CustomSplitterHandle : public QSplitterHandle
{
    Q_OBJECT

public:
    CustomSplitterHandle(Qt::Orientation orientation, QSplitter* parent);

protected:
    // Only reports the release: with opaque resizing the panes already follow.
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};
