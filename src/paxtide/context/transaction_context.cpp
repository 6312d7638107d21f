#include "paxtide/context/transaction_context.h"

namespace paxtide {

// Static storage: zero-filled when the library loads, released when it unloads.
PJYXX00 TJyxx;
PBRXX00 TBrxx;
PCZYXX0 TYgxx;
V_poutdata Tpoutdata;
TInputBuf PosIn;
TOutputBuf PosOut;

}  // namespace paxtide
