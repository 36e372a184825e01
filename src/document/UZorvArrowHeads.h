#pragma once

#include <QObject>

namespace UZorvArrowHeads {
Q_NAMESPACE
/** Which arrow heads an arrow or line shows. */
enum TArrowPointShowMode { maStartArrow = 0x1, maEndArrow = 0x2 };
Q_DECLARE_FLAGS(TArrowPointShowModes, TArrowPointShowMode)
Q_FLAG_NS(TArrowPointShowModes)
} // namespace UZorvArrowHeads
using namespace UZorvArrowHeads;
