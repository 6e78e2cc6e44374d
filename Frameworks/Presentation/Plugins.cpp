/*
 * Binds the fields of a plug-in library, a call into it, the call's result and the initialization
 * stage to named metadata attributes. The two events list just their own fields here: the call or
 * plug-in they concern travels as Sender, set by their constructors.
 */
#include "Frameworks/Presentation/Plugins.h"

namespace Vek {

void TVfpPlugin::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpPlugin::Data>(*c, "Data");
    VfpAttribute<&TVfpPlugin::HashLo>(*c, "HashLo");
    VfpAttribute<&TVfpPlugin::HashHi>(*c, "HashHi");
    VfpAttribute<&TVfpPlugin::Name>(*c, "Name");
}
VFP_REGISTER(TVfpPlugin, 0)

void TVfpPluginCall::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpPluginCall::Data>(*c, "Data");
    VfpAttribute<&TVfpPluginCall::Name>(*c, "Name");
    // A call holds a pointer to its library, so the library's bytes are not repeated in each call.
    VfpReference<&TVfpPluginCall::Plugin>(*c, "Plugin", vfcRefClear);
    VfpAttribute<&TVfpPluginCall::Prototype>(*c, "Prototype");
}
VFP_REGISTER(TVfpPluginCall, 0)

void TVfpPluginCallResult::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpPluginCallResult::Data>(*c, "Data");
    VfpAttribute<&TVfpPluginCallResult::Message>(*c, "Message");
    VfpAttribute<&TVfpPluginCallResult::Success>(*c, "Success");
}
VFP_REGISTER(TVfpPluginCallResult, 0)

void TVfpPluginInitialization::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpPluginInitialization::Stage>(*c, "Stage");
}
VFP_REGISTER(TVfpPluginInitialization, 0)

} // namespace Vek
