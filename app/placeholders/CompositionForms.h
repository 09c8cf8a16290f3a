#pragma once

#include "PlaceholderPanel.h"

class QGraphicsView;

// Base of the stitching stand-in: a small preview frame for the live picture
// and a graphics view handed to the centre while the mode runs.
class CompositionPlaceholder : public PlaceholderPanel
{
    Q_OBJECT

public:
    CompositionPlaceholder(const QString& title, QWidget* parent);

    QWidget* getFrame() const { return m_pFrame; }
    QGraphicsView* graphicsView() const { return m_pView; }
    // Takes the view back from the centre.
    void restoreGraphicsView();
    void alignButtons() {}
    void setSceneScale() {}

protected:
    // The modes run only with a USB camera current.
    static bool usbCameraCurrent();

private:
    QWidget* m_pFrame = nullptr;
    QGraphicsView* m_pView = nullptr;
};

class PinJieForm : public CompositionPlaceholder
{
    Q_OBJECT

public:
    explicit PinJieForm(QWidget* parent = nullptr);
    void beginStitching() {}
    // What the form's start and leave buttons do.
    void start();
    void leave();

signals:
    void moveGraphicsView(QGraphicsView* view);
};
