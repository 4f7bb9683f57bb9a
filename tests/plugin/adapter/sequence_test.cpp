// The sequence record and the four sequence commands.
#include "adapter_support.h"

#include "plain_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

using adapter_test::host_fixture;
using bytes = std::vector<unsigned char>;

namespace {

// Lays out a record as the adapter is expected to read it: a 4-byte magic, a 4-byte state size, an
// 8-byte id, then the state from byte 16, all in the machine's byte order; the size is written as
// given and not taken from `state`, so cases can make the two disagree.
bytes record(uint32_t magic, int32_t state_size, uint64_t id, const std::vector<uint8_t>& state) {
    bytes b(16 + state.size());
    std::memcpy(b.data(), &magic, 4);
    std::memcpy(b.data() + 4, &state_size, 4);
    std::memcpy(b.data() + 8, &id, 8);
    std::copy(state.begin(), state.end(), b.begin() + 16);
    return b;
}

constexpr uint32_t magic = 0x61657831u;  // "1xea"

// A state blob of the stub's parameters with Global Contrast at `contrast`.
std::vector<uint8_t> state_with_contrast(kv1::icomponent_v1& c, float contrast) {
    // The value is set, the state taken, then the old value put back, so the component is left as
    // it was; the failure cases rely on that when they expect its contrast to still be 0.
    auto p = c.get_parameter(std::string("Global Contrast"));
    const kv1::param_value old = p->get_param_value();
    kv1::param_value v = old;
    v.value.f = contrast;
    p->set_param_value(v, true);
    std::vector<uint8_t> s = c.get_state();
    p->set_param_value(old, true);
    return s;
}

float contrast_of(kv1::icomponent_v1& c) {
    return c.get_parameter(std::string("Global Contrast"))->get_param_value().value.f;
}

}  // namespace

TEST(AdapterSequence, NewRecordHoldsTheWholeState) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    const bytes b = f.host.handle_bytes(inst.sequence_data);
    // 2520 bytes are the 16-byte header plus the 2504 bytes that the size field records.
    ASSERT_EQ(b.size(), 2520u);
    EXPECT_EQ(std::memcmp(b.data(), "1xea", 4), 0);
    int32_t size = 0;
    std::memcpy(&size, b.data() + 4, 4);
    EXPECT_EQ(size, 2504);
    auto c = f.component_of(inst);
    ASSERT_TRUE(c);
    // The bytes after the header must equal the component's current state exactly, not merely
    // match in size.
    EXPECT_EQ(bytes(b.begin() + 16, b.end()), c->get_state());
    EXPECT_EQ(std::memcmp(b.data() + 16, "s1vc", 4), 0);
}

TEST(AdapterSequence, IdsAreUniqueOverAThousandSetups) {
    host_fixture f;
    std::set<uint64_t> ids;
    // Each added instance is set up once; 1000 distinct ids and 1000 registered components mean no
    // id was given twice and no component was dropped.
    for (int i = 0; i < 1000; ++i) ids.insert(f.id_of(f.host.add_instance()));
    EXPECT_EQ(ids.size(), 1000u);
    EXPECT_EQ(kv1::aex::component_instances().size(), 1000u);
}

// One row per way of writing the record that SEQUENCE_RESETUP is handed.
struct resetup_case {
    const char* name;
    bool registered;  // the record's id names a live component
    uint32_t magic;
    int32_t state_size;  // -2: the blob's own size
    size_t cut_to;       // 0: the whole record; else its first bytes
    PF_Err expected;
};

class AdapterResetup : public ::testing::TestWithParam<resetup_case> {};

// Only a record with the right magic, a whole 16-byte header and a state size that fits the bytes
// present may be applied; anything else must change nothing.
TEST_P(AdapterResetup, TakesOnlyWholeRecords) {
    const resetup_case& c = GetParam();
    host_fixture f;
    fxhost::instance& original = f.host.add_instance();
    auto component = f.component_of(original);
    const std::vector<uint8_t> state = state_with_contrast(*component, 25.0f);
    uint64_t id = f.id_of(original);
    if (c.registered) {
        // In the registered cases the original instance is removed first, so the record's id still
        // names its component while no live instance holds it.
        ASSERT_EQ(f.host.remove(original), PF_Err_NONE);  // releases the record's claim
    } else {
        // The XOR changes the id's low bits, so the record names an id that no component was
        // registered under.
        id ^= 0x5A5A;  // an id nobody registered
    }
    // An instance of the project to carry the record.
    fxhost::instance& copy = f.host.add_instance();
    ASSERT_EQ(f.host.remove(copy), PF_Err_NONE);
    const size_t registered_before = kv1::aex::component_instances().size();
    // With the -2 marker the size field gets the real state size, 2504 here; other rows write
    // their own number.
    bytes b = record(c.magic, c.state_size == -2 ? int32_t(state.size()) : c.state_size, id, state);
    // Cutting to 1, 8 or 15 bytes leaves less than the 16-byte header; cutting to 16 keeps the
    // header alone.
    if (c.cut_to) b.resize(c.cut_to);
    copy.sequence_data = f.host.new_handle_with(b);
    copy.deleted = false;
    const PF_Err err = f.host.send(PF_Cmd_SEQUENCE_RESETUP, &copy).err;
    EXPECT_EQ(err, c.expected);
    // On success the contrast of 25 comes from the record's state; a registered id gives back the
    // very same component and an unregistered one a new component, and either way the instance
    // keeps the id the record carried.
    if (c.expected == PF_Err_NONE) {
        auto now = f.component_of(copy);
        ASSERT_TRUE(now);
        EXPECT_EQ(contrast_of(*now), 25.0f);
        EXPECT_EQ(now == component, c.registered);
        EXPECT_EQ(f.id_of(copy), id);
    } else {
        // Nothing applied, registered or written.
        EXPECT_EQ(f.host.handle_bytes(copy.sequence_data), b);
        EXPECT_EQ(contrast_of(*component), 0.0f);
        EXPECT_EQ(kv1::aex::component_instances().size(), registered_before);
    }
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

// state_past_end claims 2505 bytes where 2504 follow, one past the end; state_far_past_end uses
// the largest int32; header_only_empty_state is refused although a wholly empty handle is accepted
// in the next test.
INSTANTIATE_TEST_SUITE_P(
    Records, AdapterResetup,
    ::testing::Values(resetup_case{"registered", true, magic, -2, 0, PF_Err_NONE},
                      resetup_case{"unregistered", false, magic, -2, 0, PF_Err_NONE},
                      resetup_case{"registered_bad_magic", true, 0x61657832u, -2, 0, PF_Err_INTERNAL_STRUCT_DAMAGED},
                      resetup_case{"unregistered_bad_magic", false, 0x78616531u, -2, 0, PF_Err_INTERNAL_STRUCT_DAMAGED},
                      resetup_case{"one_byte", true, magic, -2, 1, PF_Err_INTERNAL_STRUCT_DAMAGED},
                      resetup_case{"eight_bytes", true, magic, -2, 8, PF_Err_INTERNAL_STRUCT_DAMAGED},
                      resetup_case{"fifteen_bytes", true, magic, -2, 15, PF_Err_INTERNAL_STRUCT_DAMAGED},
                      resetup_case{"negative_state", true, magic, -1, 0, PF_Err_INTERNAL_STRUCT_DAMAGED},
                      resetup_case{"state_past_end", true, magic, 2505, 0, PF_Err_INTERNAL_STRUCT_DAMAGED},
                      resetup_case{"state_far_past_end", true, magic, 0x7FFFFFFF, 0, PF_Err_INTERNAL_STRUCT_DAMAGED},
                      resetup_case{"header_only_empty_state", true, magic, 0, 16, PF_Err_INTERNAL_STRUCT_DAMAGED}),
    [](const ::testing::TestParamInfo<resetup_case>& i) { return std::string(i.param.name); });

// A zero-byte handle counts as no record at all: RESETUP makes and registers a new component and
// hands back a full record in a different handle.
TEST(AdapterSequence, ResetupOfAnEmptyHandleMakesANewInstance) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    ASSERT_EQ(f.host.remove(inst), PF_Err_NONE);
    const size_t before = kv1::aex::component_instances().size();
    inst.sequence_data = f.host.new_handle_with({});
    inst.deleted = false;
    const PF_Handle empty = inst.sequence_data;
    EXPECT_EQ(f.host.send(PF_Cmd_SEQUENCE_RESETUP, &inst).err, PF_Err_NONE);
    // The empty handle is replaced rather than grown in place, so the instance's handle value
    // changes.
    EXPECT_NE(inst.sequence_data, empty);
    EXPECT_EQ(f.host.handle_bytes(inst.sequence_data).size(), 2520u);
    EXPECT_EQ(kv1::aex::component_instances().size(), before + 1);
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

TEST(AdapterSequence, BlobOfAnotherSizeIsAppliedAndTheRecordResized) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    auto c = f.component_of(inst);
    // The state is taken with contrast at -40, so the applied value can be told from the
    // component's 0.
    std::vector<uint8_t> state = state_with_contrast(*c, -40.0f);
    // A version with one parameter less: the last record (Skin Tone Hue) gone.
    state.resize(state.size() - 48);
    const uint32_t count = 51;
    std::memcpy(state.data() + 4, &count, 4);
    const uint64_t id = f.id_of(inst);
    // Removing the instance leaves its component registered under the id, so RESETUP finds `c`
    // again.
    ASSERT_EQ(f.host.remove(inst), PF_Err_NONE);
    inst.sequence_data = f.host.new_handle_with(record(magic, int32_t(state.size()), id, state));
    inst.deleted = false;
    // The shorter blob is applied (contrast becomes -40), and the record is written back at full
    // size from the component's own state: 2520 bytes with 2504 in the size field.
    EXPECT_EQ(f.host.send(PF_Cmd_SEQUENCE_RESETUP, &inst).err, PF_Err_NONE);
    const bytes b = f.host.handle_bytes(inst.sequence_data);
    ASSERT_EQ(b.size(), 2520u);
    int32_t size = 0;
    std::memcpy(&size, b.data() + 4, 4);
    EXPECT_EQ(size, 2504);
    EXPECT_EQ(bytes(b.begin() + 16, b.end()), c->get_state());
    EXPECT_EQ(contrast_of(*c), -40.0f);
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

TEST(AdapterSequence, DuplicateGetsItsOwnIdAndComponent) {
    host_fixture f;
    fxhost::instance& a = f.host.add_instance();
    auto ca = f.component_of(a);
    std::dynamic_pointer_cast<kv1::cparameter_continuous_v1>(ca->get_parameter(std::string("Global Contrast")))
        ->set_value(12.0f, true);
    PF_Err err = PF_Err_NONE;
    // `err` receives the result of the duplicate command, since the call returns the new instance.
    fxhost::instance& b = f.host.duplicate(a, &err);
    ASSERT_EQ(err, PF_Err_NONE);
    // The duplicate gets a new id and a component of its own, which starts with the original's
    // contrast of 12.
    EXPECT_NE(f.id_of(a), f.id_of(b));
    auto cb = f.component_of(b);
    ASSERT_TRUE(cb);
    EXPECT_NE(ca, cb);
    EXPECT_EQ(contrast_of(*cb), 12.0f);
    // Apart from here on.
    std::dynamic_pointer_cast<kv1::cparameter_continuous_v1>(cb->get_parameter(std::string("Global Contrast")))
        ->set_value(-3.0f, true);
    // A change on the duplicate does not reach the original, so the two components share no
    // parameter state.
    EXPECT_EQ(contrast_of(*ca), 12.0f);
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

TEST(AdapterSequence, FlattenWritesTheStateAndRefusesAMismatch) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    auto c = f.component_of(inst);
    std::dynamic_pointer_cast<kv1::cparameter_continuous_v1>(c->get_parameter(std::string("Global Chroma")))
        ->set_value(33.0f, true);
    // Saving flattens the record into `saved`, where the state again starts at byte 16 and equals
    // the component's current state.
    ASSERT_EQ(f.host.save(inst), PF_Err_NONE);
    EXPECT_EQ(bytes(inst.saved.begin() + 16, inst.saved.end()), c->get_state());
    // A record whose state size no longer matches is left as it is.
    bytes b = f.host.handle_bytes(inst.sequence_data);
    // 2504 - 48 = 2456 in the size field while 2504 state bytes follow, so the record no longer
    // matches its component.
    const int32_t smaller = 2504 - 48;
    std::memcpy(b.data() + 4, &smaller, 4);
    inst.sequence_data = f.host.new_handle_with(b);
    // FLATTEN refuses the mismatched record and leaves its bytes untouched rather than rewriting
    // them.
    EXPECT_EQ(f.host.send(PF_Cmd_SEQUENCE_FLATTEN, &inst).err, PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(f.host.handle_bytes(inst.sequence_data), b);
}

TEST(AdapterSequence, SetdownThenResetupFindsTheInstanceAgain) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    auto c = f.component_of(inst);
    std::dynamic_pointer_cast<kv1::cparameter_continuous_v1>(c->get_parameter(std::string("Global Chroma")))
        ->set_value(-7.5f, true);
    ASSERT_EQ(f.host.save(inst), PF_Err_NONE);
    // SETDOWN succeeds and disposes of the handle, leaving the instance with a null record.
    const fxhost::command_result down = f.host.send(PF_Cmd_SEQUENCE_SETDOWN, &inst);
    EXPECT_EQ(down.err, PF_Err_NONE);
    EXPECT_EQ(inst.sequence_data, nullptr);
    EXPECT_EQ(kv1::aex::component_instances().find(c ? f.id_of(inst) : 0), nullptr);  // no record, no lookup
    // Marked deleted, the instance is reopened from its saved bytes and must find the same
    // component, still holding -7.5.
    inst.deleted = true;
    ASSERT_EQ(f.host.reopen(inst), PF_Err_NONE);
    EXPECT_EQ(f.component_of(inst), c);
    EXPECT_EQ(c->get_parameter(std::string("Global Chroma"))->get_param_value().value.f, -7.5f);
    // Setdown of a record nobody registered.
    inst.sequence_data = f.host.new_handle_with(record(magic, 0, 77, {}));
    EXPECT_EQ(f.host.send(PF_Cmd_SEQUENCE_SETDOWN, &inst).err, PF_Err_INTERNAL_STRUCT_DAMAGED);
    // A refused SETDOWN keeps the handle, so the host still owns the record's bytes.
    EXPECT_NE(inst.sequence_data, nullptr);  // not disposed
}

TEST(AdapterSequence, LegacyParametersMessageInTheHostLanguage) {
    struct lang_case {
        const char* lang;
        const char* begins;
    };
    // German text for de_DE, English for en_GB, and English also for fr_FR, a language with no
    // text of its own here.
    for (const lang_case& l : {lang_case{"de_DE.UTF-8", "Die Einstellungen der alten Huvola Version"},
                               lang_case{"en_GB.UTF-8", "Parameters from Huvola can't be converted."},
                               lang_case{"fr_FR.UTF-8", "Parameters from Huvola can't be converted."}}) {
        SCOPED_TRACE(l.lang);
        // LC_ALL is set for this case only, before the fixture starts, so the message is chosen in
        // the case's language.
        plain_support::scoped_env all("LC_ALL", l.lang);
        host_fixture f;
        fxhost::instance& inst = f.host.add_instance();
        auto c = f.component_of(inst);
        std::vector<uint8_t> state = c->get_state();
        // The last record names a parameter the component does not have.
        const uint32_t unknown = kv1::fnv1a("Retired Parameter");
        std::memcpy(state.data() + state.size() - 4, &unknown, 4);
        bytes b = f.host.handle_bytes(inst.sequence_data);
        ASSERT_EQ(f.host.remove(inst), PF_Err_NONE);
        // The changed state goes into the live record's bytes after the header, so the size and id
        // stay valid and only the unknown name is wrong.
        std::copy(state.begin(), state.end(), b.begin() + 16);
        inst.sequence_data = f.host.new_handle_with(b);
        inst.deleted = false;
        const fxhost::command_result r = f.host.send(PF_Cmd_SEQUENCE_RESETUP, &inst);
        // RESETUP still succeeds, but asks the host to show a message.
        EXPECT_EQ(r.err, PF_Err_NONE);
        EXPECT_TRUE(r.out.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
        const std::string text = r.out.return_msg;
        EXPECT_EQ(text.rfind(l.begins, 0), 0u) << text;
        // The placeholder must have been replaced, and the text must fit within 255 characters.
        EXPECT_EQ(text.find("$plugin"), std::string::npos);
        EXPECT_LE(text.size(), 255u);
        EXPECT_EQ(f.books(), std::vector<std::string>{});
    }
}
