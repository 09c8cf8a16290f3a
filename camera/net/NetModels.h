#pragma once

#include "NetCamera.h"

// What one network model has of its own; everything else is NetCamera's.
struct NetModel
{
    // How an exposure slider position becomes the exposure sent and its text.
    enum class Scale {
        Stepped,      // long and short stepped scales in microseconds (NetExposure.h)
        Microseconds, // 3p + 32 us on both scales
        Position,     // the position as it is; the slider clamps the way back
    };
    enum Feature {
        // Opens at 3840 x 2160; the others at 1920 x 1080.
        Uhd = 1,
        // Black-and-white through the temperature switch, not the BW mode.
        BwByTemperature = 2,
        // The N25's firmware: a 3D noise reduction switch, no green gain, and
        // a parameter record laid out around them.
        NoiseReduction = 4,
    };
    struct Range
    {
        int minimum;
        int maximum;
        bool exists() const { return minimum <= maximum; }
    };

    // Shown in the chooser.
    const char* listName;
    NetCamera* (*create)(QObject* parent);
    int features;
    Scale scale;
    // Top of the long exposure slider; its bottom, and the short slider's
    // range, are those of key 0.
    int longMaximum;
    // Slider keys 0..9 {minimum, maximum}: exposure, AE target, gain, red,
    // green, blue, saturation, contrast, sharpness, HDR. An empty range: the
    // model has no such key.
    Range sliders[10];
    // Switch keys 10..14, 1 where the model has it: mirror, flip,
    // black-and-white, 3D noise reduction, long exposure.
    int switches[5];

    bool has(Feature feature) const { return (features & feature) != 0; }
};

// The model of an SDK type number (0..8); null for any other.
const NetModel* netModelOfType(int type);

// A network model: NetCamera run by the model's table. Each model is a class
// of its own, so that its type name is its class name.
class NetModelCamera : public NetCamera
{
    Q_OBJECT

public:
    QString typeName() override;
    void setBwMode(int on) override;
    // Only a model with noise reduction passes it on.
    void set3DNR(int on) override;
    void readAllParams() override;
    void setLongExposureSliderRange(QSlider* slider, bool longExposure) override;
    QString exposureToText(int index, bool longExposure, bool apply) override;
    int exposureToIndex(int value, bool longExposure) override;

    const NetModel& model() const { return m_model; }

protected:
    NetModelCamera(const NetModel& model, QObject* parent);

private:
    const NetModel& m_model;
};

// Type 0: 1920 x 1080, stepped exposure scales; its black-and-white group is hidden.
class NetCamera_N41 : public NetModelCamera
{
    Q_OBJECT
public:
    explicit NetCamera_N41(QObject* parent = nullptr);
};

// Type 1: the microsecond exposure scale.
class NetCamera_N21 : public NetModelCamera
{
    Q_OBJECT
public:
    explicit NetCamera_N21(QObject* parent = nullptr);
};

// Type 2: exposure slider position sent as it is.
class NetCamera_N67 : public NetModelCamera
{
    Q_OBJECT
public:
    explicit NetCamera_N67(QObject* parent = nullptr);
};

// Type 3: exposure slider position sent as it is.
class NetCamera_N61 : public NetModelCamera
{
    Q_OBJECT
public:
    explicit NetCamera_N61(QObject* parent = nullptr);
};

// Type 4: exposure slider position sent as it is.
class NetCamera_N63 : public NetModelCamera
{
    Q_OBJECT
public:
    explicit NetCamera_N63(QObject* parent = nullptr);
};

// Type 5: exposure slider position sent as it is.
class NetCamera_N27 : public NetModelCamera
{
    Q_OBJECT
public:
    explicit NetCamera_N27(QObject* parent = nullptr);
};

// Type 6: exposure slider position sent as it is, one range on both scales;
// noise reduction, no green gain.
class NetCamera_N25 : public NetModelCamera
{
    Q_OBJECT
public:
    explicit NetCamera_N25(QObject* parent = nullptr);
};

// Type 7: 1920 x 1080, stepped exposure scales.
class NetCamera_Q73 : public NetModelCamera
{
    Q_OBJECT
public:
    explicit NetCamera_Q73(QObject* parent = nullptr);
};

// Type 8: 3840 x 2160 at resolution index 0, stepped exposure scales.
class NetCamera_Q71 : public NetModelCamera
{
    Q_OBJECT
public:
    explicit NetCamera_Q71(QObject* parent = nullptr);
};
