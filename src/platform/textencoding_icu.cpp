// What the registry takes from ICU: the mapping of the members it serves directly (read
// once into a table, so that validity, cleaning and the strict output follow the same
// rules as every other table, and ICU's habit of silently dropping default-ignorable
// characters on output cannot lose text) and Unicode case folding.
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/textencoding_codec.h"

namespace EncCodec {

namespace {

// An ICU converter is turned into a plain lookup table by decoding each single byte, and each pair
// that starts with a byte not valid alone, and recording the results. readTable fills the vectors
// and then points table into them, so an OwnedTable must stay where it is and unchanged
// afterwards. icuTable keeps the finished tables by converter name for the whole run, because
// codecs hold pointers to them. foldCase is independent of all this.
struct OwnedTable {
    std::string member;
    std::vector<char16_t> singles, pairs, seq;
    std::vector<unsigned char> leads;
    std::vector<unsigned short> seqOff;
    EncTables::Table table{};
};

// Decodes bytes with the STOP callback: the code units, or nothing when ICU refuses.
bool icuDecode(UConverter* cnv, const char* bytes, int n, std::u16string& out) {
    UErrorCode err = U_ZERO_ERROR;
    char16_t buf[16];
    // Drops any state an earlier refused string left behind, so each probe starts fresh.
    ucnv_reset(cnv);
    const int32_t len = ucnv_toUChars(cnv, buf, 16, bytes, n, &err);
    // More than 16 units is an overflow error and counts as no mapping, as does an empty result.
    if (U_FAILURE(err) || len <= 0) return false;
    out.assign(buf, buf + len);
    return true;
}

std::unique_ptr<OwnedTable> readTable(const char* name, const char* member) {
    UErrorCode err = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(name, &err);
    if (U_FAILURE(err) || !cnv) return nullptr;
    // The default callback would substitute U+FFFD for unmapped bytes, and every byte would then
    // look assigned.
    ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    auto t = std::make_unique<OwnedTable>();
    t->member = member;
    t->singles.assign(256, EncTables::kInvalid);
    t->leads.assign(256, 0);
    std::map<std::u16string, char16_t> seqIds;
    auto unit = [&](const std::u16string& s) -> char16_t {
        // A single unit that can't be mistaken for a surrogate or a marker is stored as itself.
        // Anything else, such as a surrogate pair, becomes an id for a stored sequence, shared by
        // equal texts.
        if (s.size() == 1 && s[0] < 0xD800) return s[0];
        if (s.size() == 1 && s[0] >= 0xE000 && s[0] < EncTables::kInvalid) return s[0];
        auto it = seqIds.find(s);
        if (it != seqIds.end()) return it->second;
        // Taken before the insertion, so id - kSeqBase is the index in seqOff.
        const auto id = char16_t(EncTables::kSeqBase + seqIds.size());
        seqIds.emplace(s, id);
        t->seqOff.push_back(static_cast<unsigned short>(t->seq.size()));
        // Each sequence is its length followed by its units: two sequences of two units fill six
        // places, with offsets 0 and 3.
        t->seq.push_back(char16_t(s.size()));
        t->seq.insert(t->seq.end(), s.begin(), s.end());
        return id;
    };
    std::u16string s;
    int leadCount = 0;
    for (int b = 0; b < 256; ++b) {
        const char one = char(b);
        // A byte that decodes alone is never tried as a lead. A real lead byte is refused here as
        // truncated and goes on to the pairs.
        if (icuDecode(cnv, &one, 1, s)) {
            t->singles[b] = unit(s);
            continue;
        }
        std::vector<char16_t> block(256, EncTables::kInvalid);
        bool any = false;
        for (int tr = 0; tr < 256; ++tr) {
            const char two[2] = {char(b), char(tr)};
            if (icuDecode(cnv, two, 2, s)) {
                block[tr] = unit(s);
                any = true;
            }
        }
        if (!any) continue;
        t->singles[b] = EncTables::kLead;
        // Numbered from 1, since 0 means not a lead. The third lead's pairs start at (3 - 1) * 256
        // = 512, so trail 0x40 is at 576.
        t->leads[b] = static_cast<unsigned char>(++leadCount);
        t->pairs.insert(t->pairs.end(), block.begin(), block.end());
    }
    ucnv_close(cnv);
    // The pointers are taken only now, when the vectors have stopped growing, as growth could move
    // their data. Null pairs mark a single-byte table.
    t->table = EncTables::Table{t->member.c_str(), t->singles.data(),
                                leadCount ? t->pairs.data() : nullptr,
                                leadCount ? t->leads.data() : nullptr,
                                t->seq.empty() ? nullptr : t->seq.data(),
                                t->seqOff.empty() ? nullptr : t->seqOff.data(),
                                int(t->seqOff.size()), nullptr, 0};
    return t;
}

}  // namespace

const EncTables::Table* icuTable(const char* converterName, const char* member) {
    static std::mutex m;
    static std::map<std::string, std::unique_ptr<OwnedTable>> tables;
    std::lock_guard<std::mutex> lock(m);
    auto it = tables.find(converterName);
    // Built under the lock, so a second caller waits instead of reading the converter again. A
    // null from a converter ICU can't open is kept too.
    if (it == tables.end()) it = tables.emplace(converterName, readTable(converterName, member)).first;
    return it->second ? &it->second->table : nullptr;
}

// One code point gives exactly one: "A" becomes "a", while U+00DF stays itself instead of becoming
// "ss".
char32_t foldCase(char32_t c) { return char32_t(u_foldCase(UChar32(c), U_FOLD_CASE_DEFAULT)); }

}  // namespace EncCodec
