// What the reply of a request/reply file exchange leaves for the flows: the
// returned items of a new-style reply, registered in numbered slots, and the
// patient, visit and amount fields of a legacy reply. Both live in the upload
// record TYbjk (insurance_context.h).
#pragma once

#include <array>
#include <string>

namespace medtide {

// The most returned items one exchange registers.
inline constexpr int kReplySlotCount = 200;
// The daily-list upload registers at most this many.
inline constexpr int kDailyListSlotLimit = 50;

// One returned item: its code and name in the message store, and the value
// the reply gave it.
struct ReplySlot {
    std::string JKFSBM;
    std::string JKFSMC;
    std::string JKFHZ0;
};

// The reply of the older interfaces: its success, reply and error texts and
// every field it may carry. Texts as the reply wrote them; amounts as
// numbers (an empty or unreadable one is 0).
struct LegacyReply {
    std::string success, reply, error;

    // Patient and visit.
    std::string cardno, id0000, xming0, hzxm00, xbie00, brnl00, dwmc00, icztmc, gzztmc, dqmc00,
        fzxmc0, xzqh00, valid0, bnghyy, grzhye, ghksmc, ghfy00, ghlsh0, cxlsh0, ghrq00, ghsj00,
        sfrxm0, sfrq00, sfsj00, cxdjh0, cfxms0, djlsh0, mzlsh0, sftsmz, sftsbz, bckbcs, ryrq00,
        rysj00, ryksmc, rylb00, zylsh0, rydjr0, zyksmc, cydjr0, cyrq00, cysj00, bndjyy, ptbcts,
        crbcts, fsrq00, fssj00, jspc00, gsdjh0, bjjbie, csrq00, dbzbm0;

    // The first amount list (positions 1 to 7) and the second (1 to 4).
    double zhzfe0 = 0, grzfe0 = 0, jjzfe0 = 0, dbzhzf = 0, dbgrzf = 0, dbjjzf = 0, bcbxf0 = 0;
    double GSJJZF = 0, GSZFJE = 0, FGSFY0 = 0, bjjjzf = 0;
    double gwybz0 = 0, SYBXZF = 0, FYBFY0 = 0, cfdxje = 0, sbzfe0 = 0, bjzfe0 = 0, MXZJE0 = 0;

    // Coded fields.
    std::string bcsfcs, sfbs00, zylb00, sjsfrq, cxbz00, dblb00, dblbmc, aaz501, aac003, aac004,
        akc023, aab004, bkc026, bkc001, aab301, aab034_mc;
};

}  // namespace medtide
