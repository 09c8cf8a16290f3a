/*
 * Describes each network model as one constant NetModel entry, and runs all of them with the
 * single class NetModelCamera; the per-model classes only bind their entry. netModelOfType maps an
 * SDK type number to an entry by its position in kByType, and the entry's create function builds
 * the matching class. The constructor copies slider ranges and switch availability into the
 * parameter map. The overrides branch on the entry's features and exposure scale.
 */
#include "NetModels.h"

#include "MessagePassing.h"
#include "NetExposure.h"
#include "NetSdk.h"

#include <QSlider>

#include <iterator>

namespace {

using Scale = NetModel::Scale;

// Gives each entry a plain function pointer that builds its class with new under the given parent.
template <typename Model>
NetCamera* make(QObject* parent)
{
    return new Model(parent);
}

// Minimum above maximum, so exists() is false and the key is left out of the parameter map.
constexpr NetModel::Range kNoKey{0, -1};

// {name, class, features, exposure scale, long exposure top,
//  slider keys 0..9, switch keys 10..14}
const NetModel kN41{"N41(Net)", make<NetCamera_N41>, NetModel::BwByTemperature, Scale::Stepped, 188,
                    {{0, 5541}, {20, 200}, {0, 50}, {0, 1023}, {0, 1023}, {0, 1023}, {0, 255}, {0, 255}, {0, 100},
                     {0, 255}},
                    {1, 1, 0, 0, 1}};
// N21 is the only entry on the microsecond scale; its gain reaches 7000.
const NetModel kN21{"N21(Net)", make<NetCamera_N21>, 0, Scale::Microseconds, 188,
                    {{0, 5525}, {20, 200}, {0, 7000}, {0, 1023}, {0, 1023}, {0, 1023}, {0, 255}, {0, 255}, {0, 100},
                     {0, 255}},
                    {1, 1, 0, 0, 0}};
const NetModel kN67{"N67(Net)", make<NetCamera_N67>, 0, Scale::Position, 188,
                    {{33, 33033}, {20, 200}, {0, 80}, {16, 1023}, {16, 1023}, {16, 1023}, {0, 255}, {1, 100}, {0, 100},
                     {0, 20}},
                    {1, 1, 1, 0, 0}};
// N61 and N63 share identical tables; they differ only in class, and so in type name.
const NetModel kN61{"N61(Net)", make<NetCamera_N61>, 0, Scale::Position, 188,
                    {{1, 1108}, {20, 200}, {0, 20}, {16, 511}, {16, 511}, {16, 511}, {0, 16}, {0, 100}, {0, 150},
                     {0, 16}},
                    {1, 1, 1, 0, 0}};
const NetModel kN63{"N63(Net)", make<NetCamera_N63>, 0, Scale::Position, 188,
                    {{1, 1108}, {20, 200}, {0, 20}, {16, 511}, {16, 511}, {16, 511}, {0, 16}, {0, 100}, {0, 150},
                     {0, 16}},
                    {1, 1, 1, 0, 0}};
const NetModel kN27{"N27(Net)", make<NetCamera_N27>, 0, Scale::Position, 188,
                    {{1, 1108}, {20, 200}, {0, 50}, {16, 511}, {16, 511}, {16, 511}, {0, 16}, {0, 100}, {0, 150},
                     {0, 16}},
                    {1, 1, 1, 0, 0}};
// longMaximum equals key 0's maximum, so both exposure scales run 1..1108; green gain is kNoKey
// and switch 13 (noise reduction) is available.
const NetModel kN25{"N25(Net)", make<NetCamera_N25>, NetModel::NoiseReduction, Scale::Position, 1108,
                    {{1, 1108}, {20, 200}, {0, 50}, {16, 511}, kNoKey, {16, 511}, {0, 16}, {0, 100}, {0, 150},
                     {0, 16}},
                    {1, 1, 1, 1, 0}};
const NetModel kQ73{"Q73(Net)", make<NetCamera_Q73>, NetModel::BwByTemperature, Scale::Stepped, 188,
                    {{0, 5541}, {20, 200}, {0, 80}, {0, 1023}, {0, 1023}, {0, 1023}, {0, 255}, {0, 255}, {0, 30},
                     {0, 255}},
                    {1, 1, 1, 0, 1}};
// Only Q71 has Uhd, and it combines that with the temperature switch.
const NetModel kQ71{"Q71(Net)", make<NetCamera_Q71>, NetModel::Uhd | NetModel::BwByTemperature, Scale::Stepped, 188,
                    {{0, 5541}, {20, 200}, {0, 80}, {0, 2047}, {0, 900}, {0, 2047}, {0, 254}, {0, 254}, {0, 254},
                     {0, 254}},
                    {1, 1, 1, 0, 1}};

// By the SDK's type number.
const NetModel* const kByType[] = {&kN41, &kN21, &kN67, &kN61, &kN63, &kN27, &kN25, &kQ73, &kQ71};

} // namespace

const NetModel* netModelOfType(int type)
{
    // The type is the position in kByType: 7 gives Q73; a negative number or 9 and above gives
    // null.
    return type >= 0 && type < int(std::size(kByType)) ? kByType[type] : nullptr;
}

NetModelCamera::NetModelCamera(const NetModel& model, QObject* parent)
    : NetCamera(parent)
    , m_model(model)
{
    // Sliders {minimum, maximum, value}, switches {available, state}.
    for (int key = 0; key < int(std::size(model.sliders)); ++key) {
        // Slider key k comes from sliders[k], so the table order fixes which key each range
        // belongs to.
        const NetModel::Range range = model.sliders[key];
        // A missing key gets no entry, so N25's map has no key 4.
        if (range.exists())
            m_mapParams.insert(key, {range.minimum, range.maximum, 0});
    }
    // Switch i goes to key 10+i with state 0: N25's {1,1,1,1,0} makes key 13 available and key 14
    // not.
    for (int i = 0; i < int(std::size(model.switches)); ++i)
        m_mapParams.insert(10 + i, {model.switches[i], 0});
}

// Each subclass declares Q_OBJECT, so this is the most derived class name, for example
// "NetCamera_Q71".
QString NetModelCamera::typeName() { return QString::fromLatin1(metaObject()->className()); }

void NetModelCamera::setBwMode(int on)
{
    // Temperature-switch models turn black-and-white through WF_SetTemperature; the rest through
    // WF_SetBWMode.
    if (m_model.has(NetModel::BwByTemperature))
        WF_SetTemperature(m_nCameraNo, on);
    else
        WF_SetBWMode(m_nCameraNo, on);
}

void NetModelCamera::set3DNR(int on)
{
    // Models without the feature send nothing.
    if (m_model.has(NetModel::NoiseReduction))
        WF_Set3DNR(m_nCameraNo, on);
}

void NetModelCamera::readAllParams()
{
    if (!m_model.has(NetModel::NoiseReduction)) {
        // Models without noise reduction keep NetCamera's own reading.
        NetCamera::readAllParams();
        return;
    }
    // No green gain to ask for; black-and-white and noise reduction in fields 11 and 12.
    static const RecordField kLayout[] = {{0, 0}, {8, 1}, {1, 2}, {2, 3}, {3, 5}, {7, 6}, {4, 7},
                                          {6, 8}, {5, 9}, {9, 10}, {10, 11}, {11, 12}, {12, 13}};
    // The record is read with this layout in place of NetCamera's.
    readRecord(std::begin(kLayout), std::end(kLayout));
    // Signalled through MessagePassing once the record has been read.
    MessagePassing::instance()->emitInitImgEffect();
}

void NetModelCamera::setLongExposureSliderRange(QSlider* slider, bool longExposure)
{
    // Key 0's minimum is the bottom of both scales. The top is longMaximum on the long scale and
    // key 0's maximum on the short one, so Q71 gets 0..188 and 0..5541, and N25 gets 1..1108 on
    // both.
    const NetModel::Range exposure = m_model.sliders[0];
    if (slider)
        slider->setRange(exposure.minimum, longExposure ? m_model.longMaximum : exposure.maximum);
}

QString NetModelCamera::exposureToText(int index, bool longExposure, bool apply)
{
    // Starts as the position, which the Position scale sends unchanged.
    int exposure = index;
    QString text;
    switch (m_model.scale) {
    case Scale::Stepped:
        exposure = steppedExposure(index, longExposure);
        text = steppedExposureText(index, longExposure);
        break;
    case Scale::Microseconds:
        exposure = microsecondExposure(index);
        text = microsecondExposureText(index);
        break;
    case Scale::Position:
        text = QString::number(index);
        break;
    }
    // Without apply only the text is produced.
    if (apply)
        WF_SetExposure(m_nCameraNo, exposure);
    return text;
}

int NetModelCamera::exposureToIndex(int value, bool longExposure)
{
    switch (m_model.scale) {
    case Scale::Stepped:
        return steppedExposureIndex(value, longExposure);
    case Scale::Microseconds:
        return microsecondExposureIndex(value);
    case Scale::Position:
        // Falls through to return the value itself.
        break;
    }
    // The slider clamps the value into its range.
    return value;
}

// Each model constructor only binds its table entry; everything else comes from NetModelCamera.
NetCamera_N41::NetCamera_N41(QObject* parent)
    : NetModelCamera(kN41, parent)
{
}

NetCamera_N21::NetCamera_N21(QObject* parent)
    : NetModelCamera(kN21, parent)
{
}

NetCamera_N67::NetCamera_N67(QObject* parent)
    : NetModelCamera(kN67, parent)
{
}

NetCamera_N61::NetCamera_N61(QObject* parent)
    : NetModelCamera(kN61, parent)
{
}

NetCamera_N63::NetCamera_N63(QObject* parent)
    : NetModelCamera(kN63, parent)
{
}

NetCamera_N27::NetCamera_N27(QObject* parent)
    : NetModelCamera(kN27, parent)
{
}

NetCamera_N25::NetCamera_N25(QObject* parent)
    : NetModelCamera(kN25, parent)
{
}

NetCamera_Q73::NetCamera_Q73(QObject* parent)
    : NetModelCamera(kQ73, parent)
{
}

NetCamera_Q71::NetCamera_Q71(QObject* parent)
    : NetModelCamera(kQ71, parent)
{
}

#include "moc_NetModels.cpp"
