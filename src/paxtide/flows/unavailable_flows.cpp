// Flows whose channels are not part of this build yet. Each answers with the
// result its export gives when the flow cannot run, leaving the preset
// outputs as they are; each is replaced by its real flow as the channel lands.
#include "paxtide/flows/export_flows.h"

namespace paxtide::flows {

int32_t ALL_Factory_Pay(TFrmPayMain&, const FlowOutputs&) { return -1; }

}  // namespace paxtide::flows
