// Flows whose channels are not part of this build yet. Each answers with the
// result its export gives when the flow cannot run, leaving the preset
// outputs as they are; each is replaced by its real flow as the channel lands.
#include "paxtide/flows/export_flows.h"

namespace paxtide::flows {

int32_t Three_PayPublic(TFrmPayMain&, const FlowOutputs&) { return 0; }

}  // namespace paxtide::flows
