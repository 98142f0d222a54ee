#pragma once

#include <QString>

#include <cstdint>
#include <string_view>

namespace zarvel {

class TfrxPersistent;
struct TfrxPropInfo;

// Reading and writing properties of report objects by their stored names, through the classes'
// property tables: object records compare properties that the object model keeps without typed
// accessors. A name the class does not declare reads as the fallback and writes nothing.

// The class's property of that name, published or declared for subclasses to publish; nullptr
// when there is none.
const TfrxPropInfo* FindAnyProp(const TfrxPersistent& obj, std::string_view name);

std::int64_t OrdProp(const TfrxPersistent& obj, std::string_view name, std::int64_t fallback = 0);
double FloatProp(const TfrxPersistent& obj, std::string_view name, double fallback = 0);
QString StrProp(const TfrxPersistent& obj, std::string_view name);
TfrxPersistent* SubObjectProp(const TfrxPersistent& obj, std::string_view name);
void SetOrdProp(TfrxPersistent& obj, std::string_view name, std::int64_t value);
void SetFloatProp(TfrxPersistent& obj, std::string_view name, double value);
void SetStrProp(TfrxPersistent& obj, std::string_view name, const QString& value);

// Whether the object's class is the registered class `className` or derives from it; false when
// no such class is registered.
bool IsClass(const TfrxPersistent& obj, std::string_view className);

}  // namespace zarvel
