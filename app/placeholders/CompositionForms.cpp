/*
 * Builds the stitching panel's preview frame and a hidden graphics view. start hands the view to
 * the centre through moveGraphicsView; restoreGraphicsView hides it and takes it back; leave tells
 * the hub the mode has ended.
 */
#include "CompositionForms.h"

#include "BaseCamera.h"
#include "Globals.h"
#include "MessagePassing.h"
#include "NoWheelGraphicsView.h"

#include <QGraphicsScene>

CompositionPlaceholder::CompositionPlaceholder(const QString& title, QWidget* parent)
    : PlaceholderPanel(title, 500, parent)
{
    const float k = g_nResolutionType * 0.1f;
    m_pFrame = new QWidget(this);
    m_pFrame->setObjectName(QStringLiteral("framePreview"));
    // At size class 10 the frame sits at (10,40) and measures 254x190; other classes scale all
    // four values.
    m_pFrame->setGeometry(int(10 * k), int(40 * k), int(254 * k), int(190 * k));
    m_pView = new NoWheelGraphicsView(this);
    m_pView->setScene(new QGraphicsScene(m_pView));
    m_pView->hide();
}

void CompositionPlaceholder::restoreGraphicsView()
{
    m_pView->hide();
    m_pView->setParent(this);
}

bool CompositionPlaceholder::usbCameraCurrent()
{
    BaseCamera* camera = MessagePassing::instance()->camera();
    // False when no camera is current or the current camera is a network camera.
    return camera && !camera->isNetCamera();
}

PinJieForm::PinJieForm(QWidget* parent)
    : CompositionPlaceholder(QStringLiteral("PinJieForm"), parent)
{
}

void PinJieForm::start()
{
    if (usbCameraCurrent())
        emit moveGraphicsView(graphicsView());
}

void PinJieForm::leave()
{
    MessagePassing::instance()->emitGoOutPinJie();
}
