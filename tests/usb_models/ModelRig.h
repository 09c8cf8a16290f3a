#pragma once

#include "UVCCamera.h"
#include "UsbModels.h"
#include "VirtualCaptureDevice.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <memory>

// The virtual camera of a designation, with every set recorded and chosen
// answers of get replaced, so that a test sees the exact commands and can
// feed the models garbage.
class RegisterFileDevice : public CaptureDevice
{
public:
    explicit RegisterFileDevice(const QString& designation)
        : m_strDesignation(designation)
    {
    }

    bool open(int) override { return m_bOpenable && m_virtual.openModel(m_strDesignation); }
    bool isOpened() const override { return m_virtual.isOpened(); }
    bool set(int property, double value) override
    {
        m_listSets.append({property, value});
        return m_virtual.set(property, value);
    }
    double get(int property) override
    {
        if (m_mapAnswers.contains(property))
            return m_mapAnswers.value(property);
        return m_virtual.get(property);
    }
    bool readRawFrame(std::uint8_t* buffer, std::size_t capacity, int& length) override
    {
        return m_virtual.readRawFrame(buffer, capacity, length);
    }
    void release() override { m_virtual.release(); }

    // The sets of one property, in order.
    QList<double> setsOf(int property) const
    {
        QList<double> values;
        for (const auto& s : m_listSets) {
            if (s.first == property)
                values.append(s.second);
        }
        return values;
    }

    QString m_strDesignation;
    bool m_bOpenable = true;
    VirtualCaptureDevice m_virtual;
    QList<QPair<int, double>> m_listSets;
    QMap<int, double> m_mapAnswers;
};

// Opens a model through the chooser's path on its own virtual camera.
struct ModelRig
{
    explicit ModelRig(const QString& designation, bool openable = true)
    {
        RegisterFileDevice** slot = &device;
        UVCCamera::setCaptureFactory([designation, openable, slot]() -> std::unique_ptr<CaptureDevice> {
            auto d = std::make_unique<RegisterFileDevice>(designation);
            d->m_bOpenable = openable;
            *slot = d.get();
            return d;
        });
        camera.reset(openUsbModel(designation, 0, nullptr));
        UVCCamera::setCaptureFactory(nullptr);
    }

    template <class Model>
    Model* as() const
    {
        return qobject_cast<Model*>(camera.get());
    }

    // Firmware version register, then the chooser's initialisation.
    void initWithVersion(int version)
    {
        device->m_virtual.presetRegister8(0xFC, version);
        camera->initAfterOpen();
        device->m_listSets.clear();
    }

    RegisterFileDevice* device = nullptr;
    std::unique_ptr<UVCCamera> camera;
};
