#pragma once

#include <document/UZorvShapePath.h>
#include <document/UZorvTypes.h>

/** The shape type as the inspector's icon group shows it: one picture per type, in the types' order. */
class TShapeTypeEnum : public TIconEnum
{
    Q_OBJECT
    Q_PROPERTY(UZorvShapePath::TShapeType ShapeType READ ShapeType WRITE SetShapeType)
public:
    explicit TShapeTypeEnum(QObject *AOwner = nullptr);
    TShapeType ShapeType() const { return FShapeType; }
    void SetShapeType(TShapeType AValue) { FShapeType = AValue; }

private:
    TShapeType FShapeType = SbRectangle;
};
