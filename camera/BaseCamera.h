#pragma once

#include <QObject>
#include <QString>

// The abstract camera: every camera class derives from it and overrides what
// its model can do. Never built on its own.
class BaseCamera : public QObject
{
    Q_OBJECT

public:
    explicit BaseCamera(QObject* parent = nullptr);
    ~BaseCamera() override;

    // The camera class's own name; decoders, writers and panels compare it.
    virtual QString typeName() const;
};
