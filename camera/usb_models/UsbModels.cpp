/*
 * Maps a USB designation to its model class through one table. Each entry pairs the text with a
 * factory that constructs the class and a pointer to that model's UVCCamera open routine. The
 * lookup compares the whole text, constructs the match and calls its open routine at once, so the
 * caller gets back a camera that has already tried to open. Firmware text comes from the two
 * classes that expose it, picked out by qobject_cast.
 */
#include "UsbModels.h"

#include "UVCCamera_Q31.h"
#include "UVCCamera_Q33.h"
#include "UVCCamera_Q41.h"
#include "UVCCamera_Q43.h"
#include "UVCCamera_Q47.h"
#include "UVCCamera_Q53.h"
#include "UVCCamera_Q57.h"
#include "UVCCamera_Q61.h"
#include "UVCCamera_Q71.h"
#include "UVCCamera_Q71LZ.h"
#include "UVCCamera_Q73.h"
#include "UVCCamera_Q75.h"

namespace {

struct UsbModel
{
    const char* designation;
    UVCCamera* (*create)(QObject* parent);
    // A member pointer into UVCCamera, so each open routine is called on the base type whatever
    // class create built.
    void (UVCCamera::*open)(int index);
};

template <class Model>
UVCCamera* create(QObject* parent)
{
    return new Model(parent);
}

const UsbModel kModels[] = {
    {"Q31", create<UVCCamera_Q31>, &UVCCamera::openQ31},
    {"Q33", create<UVCCamera_Q33>, &UVCCamera::openQ33},
    {"Q41", create<UVCCamera_Q41>, &UVCCamera::openQ41},
    {"Q43", create<UVCCamera_Q43>, &UVCCamera::openQ43},
    {"Q47", create<UVCCamera_Q47>, &UVCCamera::openQ47},
    {"Q53", create<UVCCamera_Q53>, &UVCCamera::openQ53},
    {"Q57", create<UVCCamera_Q57>, &UVCCamera::openQ57},
    {"Q61", create<UVCCamera_Q61>, &UVCCamera::openQ61},
    {"Q71LZ", create<UVCCamera_Q71LZ>, &UVCCamera::openQ71LZ},
    {"Q71", create<UVCCamera_Q71>, &UVCCamera::openQ71},
    {"Q73", create<UVCCamera_Q73>, &UVCCamera::openQ73},
    {"Q75", create<UVCCamera_Q75>, &UVCCamera::openQ75},
};

} // namespace

UVCCamera* openUsbModel(const QString& designation, int captureIndex, QObject* parent)
{
    for (const UsbModel& model : kModels) {
        if (designation == QLatin1String(model.designation)) {
            UVCCamera* camera = model.create(parent);
            (camera->*model.open)(captureIndex);
            return camera;
        }
    }
    return nullptr;
}

QString usbModelFirmwareText(BaseCamera* camera)
{
    if (auto* q75 = qobject_cast<UVCCamera_Q75*>(camera))
        return q75->firmwareVersionText();
    if (auto* q57 = qobject_cast<UVCCamera_Q57*>(camera))
        return q57->firmwareVersionText();
    return QString();
}
