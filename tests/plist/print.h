#pragma once

#include <ostream>

#include "platform/plist/property_list.h"

namespace plist {

// GoogleTest prints values as their XML text.
inline void PrintTo(const Value& value, std::ostream* out) { *out << toXml(value); }

}  // namespace plist
