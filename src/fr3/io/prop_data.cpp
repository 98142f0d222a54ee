/*
 * Supplies the handler that stores PropData text verbatim and selects the one serializers get by
 * default.
 */
#include "fr3/io/prop_data.h"

#include "fr3/io/defined_properties.h"
#include "fr3/model/persistent.h"

namespace zarvel {

namespace {

class TfrxKeepPropDataHandler final : public TfrxPropDataHandler {
public:
  QString WritePropData(TfrxXMLSerializer&, TfrxPersistent& obj,
                        TfrxPersistent* ancestor) override {
    const std::string& kept = obj.KeptPropData();
    // Compares the text itself, so equal data spelled with different hexadecimal case is still
    // written.
    if (kept.empty() || (ancestor && ancestor->KeptPropData() == kept)) return {};
    return QString::fromUtf8(kept.data(), static_cast<qsizetype>(kept.size()));
  }
  void ReadPropData(TfrxXMLSerializer&, TfrxPersistent& obj, std::string_view value) override {
    obj.SetKeptPropData(std::string(value));
  }
};

// Not owned: an installed handler must outlive its use. Null selects the binary layer, looked up
// on each request.
TfrxPropDataHandler* defaultHandler = nullptr;

}  // namespace

TfrxPropDataHandler& frxKeepPropDataHandler() {
  static TfrxKeepPropDataHandler handler;
  return handler;
}

TfrxPropDataHandler& frxDefaultPropDataHandler() {
  return defaultHandler ? *defaultHandler : frxBinaryPropDataHandler();
}

void frxSetDefaultPropDataHandler(TfrxPropDataHandler* handler) { defaultHandler = handler; }

}  // namespace zarvel
