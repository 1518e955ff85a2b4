/*
 * Turns the JSON text of a story document into game settings records, and turns any problem into
 * an error with source, line, column and pointer. A first on-demand pass over the whole text reads
 * the small parts through the DOM functions and only notes where each scene's text lies; a second
 * pass reads those scenes one by one. Each reader wraps its members in InKey or AtIndex, so an
 * error collects its pointer while it travels outward. The on-demand helpers lean on thread-local
 * state that Impl::Read sets before the walk. When something fails, a syntax error found anywhere
 * in the text takes precedence over what the readers reported.
 */
#include "scheme/SchemeReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "platform/core/JsonReader.h"
#include "platform/core/JsonWriter.h"
#include "scheme/SchemeError.h"

namespace Stories::Scheme {

using namespace Logic::Settings;
using Logic::Data::BodyColorId;
using Logic::Data::CharacterGroupId;
using Logic::Data::CharacterId;
using Logic::Data::ColorId;
using Logic::Data::EmotionCircleId;
using Logic::Data::EyesColorId;
using Logic::Data::FrameId;
using Logic::Data::HairColorId;
using Logic::Data::HairId;
using Logic::Data::ResourceId;
using Logic::Data::SceneId;
using Logic::Data::StoryId;
using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

namespace {

// Both integer kinds share one name, because the messages this feeds only need to tell a whole
// number from a double.
std::string_view TypeNameOf(const element& e) {
    switch (e.type()) {
        case element_type::ARRAY:
            return "array";
        case element_type::OBJECT:
            return "object";
        case element_type::INT64:
        case element_type::UINT64:
            return "integer";
        case element_type::DOUBLE:
            return "double";
        case element_type::STRING:
            return "string";
        case element_type::BOOL:
            return "bool";
        case element_type::NULL_VALUE:
            return "null";
    }
    return "value";
}

// Being noreturn, it lets callers such as AsDouble and AsInt end on this call without a return
// value. The message names both sides, as in "expected a string, found integer".
[[noreturn]] void WrongType(const element& e, std::string_view expected) {
    throw SchemeError("expected " + std::string(expected) + ", found " +
                      std::string(TypeNameOf(e)));
}

// Runs `f`; an error leaving it gets `key` in front of its pointer.
template <class F>
inline void InKey(std::string_view key, F&& f) {
    // The error is caught by reference and passed on with a bare throw, so the same object gathers
    // keys from the inside out: a failure under "b" inside "a" first gets b, then a in front of
    // it, which gives /a/b. Exceptions of other types, such as a failed allocation, pass through
    // without a pointer.
    try {
        f();
    } catch (SchemeError& e) {
        e.PrependKey(key);
        throw;
    }
}

template <class F>
inline void AtIndex(std::size_t index, F&& f) {
    // The array counterpart of InKey: an error in the third item of "nodes" gets index 2 here and
    // "nodes" from the InKey around it. The index is the position in the document, counted from 0.
    try {
        f();
    } catch (SchemeError& e) {
        e.PrependIndex(index);
        throw;
    }
}

// The value_unsafe calls in this family skip simdjson's own error check, which is allowed only
// because the type has just been tested. Keep the test in front of the access.
object AsObject(const element& e) {
    if (e.type() != element_type::OBJECT) {
        WrongType(e, "an object");
    }
    return e.get_object().value_unsafe();
}

array AsArray(const element& e) {
    if (e.type() != element_type::ARRAY) {
        WrongType(e, "an array");
    }
    return e.get_array().value_unsafe();
}

// The view points into the buffers of the DOM parser that made the element. It must be copied
// before that parser parses its next text, which for Impl::Dom means before the next call.
std::string_view AsStringView(const element& e) {
    if (e.type() != element_type::STRING) {
        WrongType(e, "a string");
    }
    return e.get_string().value_unsafe();
}

std::string AsString(const element& e) {
    return std::string(AsStringView(e));
}

bool AsBool(const element& e) {
    if (e.type() != element_type::BOOL) {
        WrongType(e, "true or false");
    }
    return e.get_bool().value_unsafe();
}

// Integers are accepted where a double is wanted, so a time may be written 2 as well as 2.0. An
// integer beyond 2 to the power of 53 is rounded to the nearest double.
double AsDouble(const element& e) {
    switch (e.type()) {
        case element_type::DOUBLE:
            return e.get_double().value_unsafe();
        case element_type::INT64:
            return static_cast<double>(e.get_int64().value_unsafe());
        case element_type::UINT64:
            return static_cast<double>(e.get_uint64().value_unsafe());
        default:
            WrongType(e, "a number");
    }
}

// A double is accepted when it is whole: 2.0 gives 2, while 2.5 is refused. 3000000000 arrives as
// INT64 and fails the range test, so the message can quote it.
std::int32_t AsInt(const element& e) {
    if (e.type() == element_type::INT64) {
        std::int64_t v = e.get_int64().value_unsafe();
        if (v >= std::numeric_limits<std::int32_t>::min() &&
            v <= std::numeric_limits<std::int32_t>::max()) {
            return static_cast<std::int32_t>(v);
        }
        throw SchemeError("the number " + std::to_string(v) + " does not fit a 32-bit integer");
    }
    if (e.type() == element_type::DOUBLE) {
        double d = e.get_double().value_unsafe();
        // Range first: converting a double outside the range is undefined.
        if (d >= -2147483648.0 && d <= 2147483647.0 && std::trunc(d) == d) {
            return static_cast<std::int32_t>(d);
        }
        throw SchemeError("expected a whole number, found " + std::to_string(d));
    }
    // simdjson gives UINT64 only to values above the largest signed 64-bit integer, so there is no
    // range to test: such a number can't fit.
    if (e.type() == element_type::UINT64) {
        throw SchemeError("the number does not fit a 32-bit integer");
    }
    WrongType(e, "a whole number");
}

// An enumeration by member name (with case) or by number.
template <class E>
E AsEnum(const element& e) {
    // Names go through EnumFromName, and a miss lists the accepted names in the message. A number
    // is only fitted to 32 bits and then cast, without looking for a member of that value, which
    // is how a combination of flags can be given; code that switches over the result has to allow
    // for values without a member.
    if (e.type() == element_type::STRING) {
        std::string_view name = e.get_string().value_unsafe();
        if (auto value = EnumFromName<E>(name)) {
            return *value;
        }
        throw SchemeError("\"" + std::string(name) + "\" is no " +
                          std::string(EnumMembers<E>::typeName) + " (one of " +
                          EnumMemberList<E>() + ")");
    }
    if (e.type() == element_type::INT64 || e.type() == element_type::DOUBLE ||
        e.type() == element_type::UINT64) {
        return static_cast<E>(AsInt(e));
    }
    WrongType(e, "a member name of " + std::string(EnumMembers<E>::typeName) + " or a number");
}

bool IsNull(const element& e) {
    return e.type() == element_type::NULL_VALUE;
}

// ---- the same over simdjson's on-demand values ----------------------------------
//
// The nodes of a scene are read on demand: the parser keeps only where each token
// is, and values are taken from the text as the reader asks for them, so loading a
// long story needs little more memory than its records. Small and rare parts (the
// player, characters, scene data, audio, a node's characters and overrides) are
// read through the DOM functions above from their own text.

namespace od = simdjson::ondemand;

// Set while a document is read: where its text ends (for finding a key's end).
thread_local const char* tDocumentEnd = nullptr;

// simdjson found the text broken where the reader was; the caller looks for the
// first syntax error of the whole text for the place.
constexpr std::string_view kBrokenText = "not valid JSON: ";

// Kept cold and out of line so that the inlined Take stays small on the good path. The message has
// no place in it; Impl::Read searches the whole text afterwards and replaces it when it finds the
// syntax error.
[[noreturn, gnu::cold, gnu::noinline]] void Broken(simdjson::error_code error) {
    throw SchemeError(std::string(kBrokenText) + simdjson::error_message(error));
}

// On-demand parsing meets broken text only when a value is asked for, so a result can fail at any
// step of the walk. Unwrapping through here turns such a failure into a SchemeError, which then
// gathers its pointer like any other problem.
template <class T>
[[gnu::always_inline]] inline T Take(simdjson::simdjson_result<T>&& result) {
    T value;
    if (auto error = std::move(result).get(value); error != simdjson::SUCCESS) {
        Broken(error);
    }
    return value;
}

// Looks only at the first character of the value and does not move the parser on, so the value can
// still be read, or reported by WrongType, afterwards.
[[gnu::always_inline]] inline od::json_type TypeOf(od::value& v) {
    return Take(v.type());
}

// For a number the kind has to be worked out from its digits, since the on-demand type only says
// "number". The names match those of the DOM overload, so a message reads the same whichever way
// the value was read.
std::string_view TypeNameOf(od::value& v) {
    switch (TypeOf(v)) {
        case od::json_type::array:
            return "array";
        case od::json_type::object:
            return "object";
        case od::json_type::number:
            return Take(v.get_number_type()) == od::number_type::floating_point_number ? "double"
                                                                                       : "integer";
        case od::json_type::string:
            return "string";
        case od::json_type::boolean:
            return "bool";
        case od::json_type::null:
            return "null";
    }
    return "value";
}

// May be called only while the value is still unread, because TypeNameOf looks at its token again.
[[noreturn, gnu::cold, gnu::noinline]] void WrongType(od::value& v, std::string_view expected) {
    throw SchemeError("expected " + std::string(expected) + ", found " +
                      std::string(TypeNameOf(v)));
}

// The type is tested first so that a well-formed value of the wrong kind gives "expected an
// object"; get_object alone would fail with a simdjson error, and Take would report that as broken
// JSON. Taking the object moves the parser inside it, so this can be done once per value.
od::object AsObject(od::value& v) {
    if (TypeOf(v) != od::json_type::object) {
        WrongType(v, "an object");
    }
    return Take(v.get_object());
}

od::array AsArray(od::value& v) {
    if (TypeOf(v) != od::json_type::array) {
        WrongType(v, "an array");
    }
    return Take(v.get_array());
}

// A string without escapes is taken from the text as it stands; only one with
// escapes is copied (unescaped) into the parser's buffer.
std::string_view AsStringView(od::value& v) {
    // The raw token runs from the opening quote to the start of the next token. For "ab" followed
    // by two blanks the loop drops the blanks, leaving four characters, and substr(1, 2) gives ab.
    // Looking at the token does not move the parser, so ForEachFieldOf later takes such a string
    // for an unread value; CheckSkipped lets strings pass for that reason.
    std::string_view token = v.raw_json_token();
    if (token.empty() || token.front() != '"') {
        WrongType(v, "a string");
    }
    while (token.back() != '"') {
        token.remove_suffix(1);  // the blanks up to the next token
    }
    std::string_view content = token.substr(1, token.size() - 2);
    // Without a backslash the characters in the text are already the value, so the view points
    // into the document itself. It stays good as long as the text does, independent of any parser.
    if (std::memchr(content.data(), '\\', content.size()) == nullptr) {
        return content;
    }
    // Here the view points into the on-demand parser's string buffer instead, so it ends with that
    // parser or with its next document. Callers that keep a string copy it, whichever of the two
    // they got.
    return Take(v.get_string());
}

std::string AsString(od::value& v) {
    return std::string(AsStringView(v));
}

bool AsBool(od::value& v) {
    if (TypeOf(v) != od::json_type::boolean) {
        WrongType(v, "true or false");
    }
    return Take(v.get_bool());
}

// Whole numbers are accepted too, as in the DOM overload: get_double reads 2 as 2.0.
double AsDouble(od::value& v) {
    if (TypeOf(v) != od::json_type::number) {
        WrongType(v, "a number");
    }
    return Take(v.get_double());
}

// Follows the rules of the DOM overload, so a document means the same whichever way a part is
// read. A change to one of the two belongs in the other as well.
std::int32_t AsInt(od::value& v) {
    if (TypeOf(v) != od::json_type::number) {
        WrongType(v, "a whole number");
    }
    switch (Take(v.get_number_type())) {
        case od::number_type::signed_integer: {
            std::int64_t n = Take(v.get_int64());
            if (n >= std::numeric_limits<std::int32_t>::min() &&
                n <= std::numeric_limits<std::int32_t>::max()) {
                return static_cast<std::int32_t>(n);
            }
            throw SchemeError("the number " + std::to_string(n) + " does not fit a 32-bit integer");
        }
        case od::number_type::floating_point_number: {
            double d = Take(v.get_double());
            // The range is tested before the cast because converting a double outside the target's
            // range is undefined. Inside it the cast drops the fraction, so comparing back finds
            // one: 2.5 becomes 2, which differs from 2.5, and is refused.
            if (d >= -2147483648.0 && d <= 2147483647.0 &&
                d == static_cast<double>(static_cast<std::int32_t>(d))) {
                return static_cast<std::int32_t>(d);
            }
            throw SchemeError("expected a whole number, found " + std::to_string(d));
        }
        // What is left are whole numbers too large for a signed 64-bit integer, and those can't
        // fit in 32 bits either.
        default:
            throw SchemeError("the number does not fit a 32-bit integer");
    }
}

template <class E>
E AsEnum(od::value& v) {
    // The type is taken once and kept, since both branches ask for it. The rules are those of the
    // DOM overload: a name must be a member, a number is cast as it stands.
    const od::json_type type = TypeOf(v);
    if (type == od::json_type::string) {
        std::string_view name = AsStringView(v);
        if (auto value = EnumFromName<E>(name)) {
            return *value;
        }
        throw SchemeError("\"" + std::string(name) + "\" is no " +
                          std::string(EnumMembers<E>::typeName) + " (one of " +
                          EnumMemberList<E>() + ")");
    }
    if (type == od::json_type::number) {
        return static_cast<E>(AsInt(v));
    }
    WrongType(v, "a member name of " + std::string(EnumMembers<E>::typeName) + " or a number");
}

bool IsNull(od::value& v) {
    return TypeOf(v) == od::json_type::null;
}

// A key without escapes is taken from the text as it stands.
std::string_view KeyOf(od::field& field) {
    // The raw key starts just after its opening quote and has no length, so its end is searched
    // for up to tDocumentEnd, which must therefore be set before any object is walked.
    const char* raw = reinterpret_cast<const char*>(field.key().raw());
    const auto* quote = static_cast<const char*>(
        std::memchr(raw, '"', static_cast<std::size_t>(tDocumentEnd - raw)));
    // A backslash before the first quote means that quote may be an escaped one: in a\"b the
    // search stops after the a and its backslash. Such a key is left to simdjson, whose unescaped
    // copy lives in the parser's buffer and goes away with it.
    if (quote && std::memchr(raw, '\\', static_cast<std::size_t>(quote - raw)) == nullptr) {
        return {raw, static_cast<std::size_t>(quote - raw)};
    }
    return Take(field.unescaped_key());
}

// The text of the last skipped value found not well formed, for the place of the
// syntax error reported.
thread_local std::string_view tBrokenSkipped;
// The reader's parser for parts of the document, while a document is read.
thread_local simdjson::dom::parser* tSkippedParser = nullptr;

// The walk skips a value nobody read without looking at it: a member the reader
// does not know (rare) is parsed alone, so that a broken one is still refused.
[[gnu::noinline]] void CheckSkipped(od::value& value, const char* start) {
    // Until the value is found well formed, a syntax error from here on is its.
    tBrokenSkipped = {start, static_cast<std::size_t>(tDocumentEnd - start)};
    // For an object or array, raw_json moves the parser past the whole value and gives its text.
    // On-demand skipping only follows the brackets, so that text is then parsed in full by the DOM
    // parser, which is what finds a malformed member inside.
    std::string_view text;
    switch (TypeOf(value)) {
        case od::json_type::object: {
            od::object obj = Take(value.get_object());
            text = Take(obj.raw_json());
            break;
        }
        case od::json_type::array: {
            od::array items = Take(value.get_array());
            text = Take(items.raw_json());
            break;
        }
        // Reading the number checks its digits and also moves the parser past it.
        case od::json_type::number:
            (void)Take(value.get_number());
            tBrokenSkipped = {};
            return;
        case od::json_type::string:
            // Many known strings are taken from the text as it stands: only their
            // escapes are left to check, which the reading does where it matters.
            tBrokenSkipped = {};
            return;
        default: {
            // true, false or null: the token is the literal and nothing more.
            text = value.raw_json_token();
            // The raw token runs up to the next token, so blanks are cut off first: "true " is
            // accepted as true, while "nullx" stays whole and is refused. Without any blank,
            // find_first_of gives npos and substr keeps the entire token.
            const std::size_t end = text.find_first_of(" \t\r\n");
            const std::string_view token = text.substr(0, end);
            if (token != "true" && token != "false" && token != "null") {
                tBrokenSkipped = token;
                Broken(simdjson::N_ATOM_ERROR);
            }
            tBrokenSkipped = {};
            return;
        }
    }
    // The text lies inside the padded document: what follows it is readable.
    const simdjson::padded_string_view padded(
        text.data(), text.size(),
        static_cast<std::size_t>(tDocumentEnd + simdjson::SIMDJSON_PADDING - text.data()));
    simdjson::dom::element ignored;
    // Parsed with a parser of its own, not the one behind Dom, whose last element may still be in
    // use further up the call chain.
    if (auto error = tSkippedParser->parse(padded).get(ignored); error != simdjson::SUCCESS) {
        // Narrows the suspect range from the rest of the document to this value alone. Impl::Read
        // compares it with the offset of the syntax error to decide whether the pointer found here
        // belongs to that error.
        tBrokenSkipped = text;
        Broken(error);
    }
    // An empty range means that no skipped value is under suspicion, so the next error is not tied
    // to this one.
    tBrokenSkipped = {};
}

// Calls `f(key)` for each member of an object, in document order, leaving the
// values to a later pass (which checks those it skips).
template <class F>
void ForEachKeyOf(od::object& obj, F&& f) {
    for (auto result : obj) {
        od::field field = Take(std::move(result));
        f(KeyOf(field));
    }
}

// Calls `f(key, value)` for each member of an object, in document order.
template <class F>
void ForEachFieldOf(od::object& obj, F&& f) {
    for (auto result : obj) {
        od::field field = Take(std::move(result));
        std::string_view key = KeyOf(field);
        od::value& value = field.value();
        // The location tells whether f consumed the value: if it is the same afterwards, nothing
        // moved the parser. That holds for members the reader does not know, and also for strings
        // taken from the raw token and nulls seen only through IsNull, which CheckSkipped settles
        // quickly.
        const char* before = Take(value.current_location());
        f(key, value);
        if (Take(value.current_location()) == before) {
            // The check runs under the member's key, so a broken value that no reader asked for is
            // still reported with its pointer.
            InKey(key, [&] { CheckSkipped(value, before); });
        }
    }
}
// No check for skipped values is needed here, since the DOM parser has already validated the whole
// text before handing out an element.
template <class F>
void ForEachFieldOf(object obj, F&& f) {
    for (auto field : obj) {
        element value = field.value;
        f(field.key, value);
    }
}
// Lets one template read both kinds of value: the overloads of AsObject and ForEachFieldOf are
// picked by whether V is an on-demand value or a DOM element. The callback takes its value as
// auto& for the same reason.
template <class V, class F>
void ForEachField(V& v, F&& f) {
    auto obj = AsObject(v);
    ForEachFieldOf(obj, f);
}

// On demand, counting walks the whole object and then rewinds it, so it costs an extra pass and
// has to come before the iteration starts. The DOM overload has the number at hand.
std::size_t FieldCount(od::object& obj) {
    return Take(obj.count_fields());
}
std::size_t FieldCount(object obj) {
    return obj.size();
}
// Like FieldCount, this walks the array once and rewinds it; call it before the first item is
// taken.
std::size_t ItemCount(od::array& items) {
    return Take(items.count_elements());
}
std::size_t ItemCount(array items) {
    return items.size();
}

// Calls `item(index, value)` for each value of an array.
template <class F>
void ForEachItemOf(od::array& items, F&& item) {
    // Items are numbered from 0 in document order; ForEachItem uses the number for the pointer,
    // and some callers also use it as the slot to fill.
    std::size_t i = 0;
    for (auto result : items) {
        od::value value = Take(std::move(result));
        item(i++, value);
    }
}
template <class F>
void ForEachItemOf(array items, F&& item) {
    std::size_t i = 0;
    for (element value : items) {
        item(i++, value);
    }
}

// Compares a key with a literal; the length is known here, so the compiler needs
// no call for it.
template <std::size_t N>
inline bool Is(std::string_view key, const char (&literal)[N]) {
    // N counts the literal's closing zero, so "id" has N = 3 and two bytes are compared. The
    // length test comes first and keeps memcmp from reading past a shorter key.
    return key.size() == N - 1 && std::memcmp(key.data(), literal, N - 1) == 0;
}

// The action type whose payload key this is (see GameNodeActionData::PayloadKey),
// or -1: literal comparisons, picked by length, instead of a loop over the types.
int PayloadIndexOf(std::string_view key) {
    // The result also indexes arrays of eight in both ReadAction functions, so a type returned
    // here must have a value from 0 to 7. The keys have to agree with
    // GameNodeActionData::PayloadKey: a new payload type needs its key here, its case in
    // ReadPayload and room in those arrays.
    switch (key.size()) {
        case 6:
            return Is(key, "dialog") ? static_cast<int>(GameNodeActionType::Dialog) : -1;
        case 7:
            return Is(key, "choices") ? static_cast<int>(GameNodeActionType::Choices) : -1;
        case 8:
            return Is(key, "minigame") ? static_cast<int>(GameNodeActionType::Minigame) : -1;
        case 9:
            if (Is(key, "customize")) {
                return static_cast<int>(GameNodeActionType::Customize);
            }
            return Is(key, "narration") ? static_cast<int>(GameNodeActionType::Narration) : -1;
        case 10:
            return Is(key, "input_name") ? static_cast<int>(GameNodeActionType::InputName) : -1;
        case 11:
            if (Is(key, "interactive")) {
                return static_cast<int>(GameNodeActionType::Interactive);
            }
            return Is(key, "fade_screen") ? static_cast<int>(GameNodeActionType::FadeScreen) : -1;
        default:
            return -1;
    }
}

// Checks that every required key was seen; `seen` has bit i set for required[i].
template <std::size_t N>
void RequireKeys(unsigned seen, const std::string_view (&required)[N]) {
    // The first missing key in the order of the array is the one reported. With three required
    // keys and seen = 5 (binary 101), bit 1 is clear, so required[1] is named. The callers test
    // outside the key's own InKey, so the pointer leads to the object that lacks it. The mask has
    // room for 32 keys at most.
    for (std::size_t i = 0; i < N; ++i) {
        if (!(seen & (1u << i))) {
            throw SchemeError("the required key \"" + std::string(required[i]) + "\" is missing");
        }
    }
}

// Reads the members of a record object: `member(key, value)` reads one member and
// returns the bit of `required` it stands for (0 for an optional or unknown key).
// An error inside gets the key in front of its pointer; then every required key
// must have been seen.
template <std::size_t N, class Value, class ReadMember>
void ReadRecord(Value& e, const std::string_view (&required)[N], ReadMember&& member) {
    // A repeated key simply calls member again and sets the same bit, so whether the later value
    // replaces the earlier or adds to it is up to the member's code.
    unsigned seen = 0;
    ForEachField(e, [&](std::string_view key, auto& value) {
        InKey(key, [&] { seen |= member(key, value); });
    });
    RequireKeys(seen, required);
}

// Calls `item(index, value)` for each value of an array; an error inside gets the
// index in front of its pointer.
template <class Items, class ReadItem>
void ForEachItem(Items&& items, ReadItem&& item) {
    // Adds the index to errors on top of ForEachItemOf, so readers of arrays need no AtIndex of
    // their own.
    ForEachItemOf(items, [&](std::size_t i, auto& value) { AtIndex(i, [&] { item(i, value); }); });
}

// Reads a JSON object as a map: each key through `makeKey`, each value through
// `read` (which returns the value). Duplicate keys are an error.
template <class Value, class K, class V, class ReadValue>
void ReadMap(Value& e, OrderedMap<K, V>& out, ReadValue&& read) {
    auto obj = AsObject(e);
    // Room is reserved only for a DOM object, which knows its size; on demand, counting would walk
    // the object a second time.
    if constexpr (std::is_same_v<decltype(obj), object>) {
        out.Reserve(obj.size());
    }
    ForEachFieldOf(obj, [&](std::string_view key, auto& value) {
        InKey(key, [&] {
            // The value is read before Insert can refuse the key, so a problem inside a repeated
            // member is reported ahead of the repetition itself. Entries already in the map count
            // as well: reading a second object into the same map adds to it and refuses keys they
            // share.
            if (!out.Insert(K(key), read(value))) {
                throw SchemeError("the key \"" + std::string(key) + "\" is given twice");
            }
        });
    });
}

}  // namespace

// The parsers are kept together so that their buffers can be reused from one document to the next.
// The document and the scenes have separate ones because the document's index may be dropped
// before the scenes are read.
struct SchemeReader::Parser::Buffers {
    od::parser document;
    od::parser scenes;
    // Parses the small parts read through the DOM functions.
    simdjson::dom::parser parts;
};

SchemeReader::Parser::Parser() : _buffers(std::make_unique<Buffers>()) {
    // The parts keep the document's nesting limit (their buffers grow as needed).
    if (_buffers->parts.allocate(simdjson::SIMDJSON_PADDING, kMaxDepth) != simdjson::SUCCESS) {
        throw std::bad_alloc();
    }
}
// Defined here because Buffers is a complete type only in this file, and destroying the pointer to
// it needs the complete type.
SchemeReader::Parser::~Parser() = default;

// The state of one read. It holds pointers into records and views into the text, so an instance
// serves a single call of Read, and the text has to outlive that call.
struct SchemeReader::Impl {
    Impl(const ReadOptions& options, simdjson::dom::parser& parts)
        : keepWrittenJson(options.keepWrittenJson), partParser(parts) {}

    // When set, action payloads and audio actions are also kept as JSON text, made by AppendJson
    // from the parsed value. Blanks are not preserved; member order is.
    const bool keepWrittenJson;
    // Its buffers are reused from part to part.
    simdjson::dom::parser& partParser;
    // The file the text is in, whose pages are handed back as the scenes are read.
    StoryDocumentFile* document = nullptr;
    // Where the scene being read keeps its actions' localization keys.
    TextArena* sceneTexts = nullptr;

    // The scenes (nearly all of a long document) are read in a second pass, each
    // from its own text, once the whole document's parser has been let go: its
    // index of every token would otherwise stay while the records are made.
    struct PendingScene {
        // Points into a StoryGameSettings that lives on the heap, so it stays good when ownership
        // of that record moves to the book or to failedStory.
        Story* story;
        // The keys are copies, since a key with escapes lies in the document parser's string
        // buffer, which may be freed before the scenes are read. The scene's text needs no copy,
        // because it points into the document.
        std::string storyKey;
        std::string sceneKey;
        std::string_view text;
        // An index and not a pointer, so it stays right while further scenes are appended to the
        // map.
        std::size_t position;  // in the story's scenes
    };
    // Filled in document order during the first pass. ReadPendingScenes depends on that order when
    // it hands back the text in front of each scene.
    std::vector<PendingScene> pendingScenes;
    // The size of text whose index (four bytes per byte of text) surely gets a
    // mapping of its own from the allocator (glibc's threshold grows to 32 MB at
    // most); its untouched pages cost nothing.
    static constexpr std::size_t kOwnMappingAbove = std::size_t{8} << 20;
    // A story whose reading failed, kept while its scenes may still be read.
    std::unique_ptr<StoryGameSettings> failedStory;

    // Reads each noted scene as a document of its own and fills the entry that ReadStory left in
    // the story. Read calls it after the first pass, or from its error handler, where the scenes
    // noted so far may hold an earlier problem.
    void ReadPendingScenes(od::parser& parser) {
        for (PendingScene& pending : pendingScenes) {
            // The scenes stand in document order, and the records keep no text of
            // it: everything before this scene is read.
            if (document) {
                document->Release(document->Text().data(), pending.text.data());
            }
            // A scene parsed alone knows nothing of its surroundings, so the keys around it are
            // put back by hand: /stories/<story>/story/story/scenes/<scene>. The first "story" is
            // the member of the story's settings, the second that of the story graph. These levels
            // must follow the nesting that ReadStorySettings, ReadStoryGraph and ReadStory walk.
            InKey("stories", [&] {
                InKey(pending.storyKey, [&] {
                    InKey("story", [&] {
                        InKey("story", [&] {
                            InKey("scenes", [&] {
                                InKey(pending.sceneKey, [&] {
                                    // The text lies inside the padded document.
                                    const simdjson::padded_string_view text(
                                        pending.text.data(), pending.text.size(),
                                        static_cast<std::size_t>(tDocumentEnd +
                                                                 simdjson::SIMDJSON_PADDING -
                                                                 pending.text.data()));
                                    // Set before the reading, because ReadSceneContent uses it
                                    // both to guess the sizes of its arrays and to measure the
                                    // scene afterwards.
                                    sceneBytes = pending.text.size();
                                    // The document must stay alive while value is in use, since an
                                    // on-demand value is only a position in its parser's walk. The
                                    // buffers of the one scene parser are reused for the next
                                    // scene.
                                    od::document scene = Take(parser.iterate(text));
                                    od::value value = Take(scene.get_value());
                                    ReadSceneContent(
                                        value,
                                        pending.story->_scenes.EntryAt(pending.position).second);
                                });
                            });
                        });
                    });
                });
            });
        }
        // The loop hands back only what lies before each scene, so the last scene's own text is
        // still held at this point and is released up to its end.
        if (document && !pendingScenes.empty()) {
            const std::string_view last = pendingScenes.back().text;
            document->Release(document->Text().data(), last.data() + last.size());
        }
        pendingScenes.clear();
    }
    // The size of the text of the scene being read on demand (0 for the DOM), and
    // what the scenes read so far held per byte and per node.
    std::size_t sceneBytes = 0;
    struct {
        // Each scene that has nodes overwrites these figures, so a guess rests on the scene read
        // last and not on an average. Zero means that no scene has been measured yet, and then
        // nothing is reserved.
        double nodesPerByte = 0;
        double linksPerNode = 0;
        double actionsPerNode = 0;
    } density;
    // The shortest node ({"id":"","links":[]}) and link ({"node":"","transition":{}})
    // as text, and the most nodes a scene's guess reserves room for.
    static constexpr std::size_t kLeastNodeBytes = 20;
    static constexpr std::size_t kLeastLinkBytes = 27;
    static constexpr std::size_t kMostGuessedNodes = std::size_t{1} << 16;
    // Up to this many keys a repeated key is looked for by comparing.
    static constexpr std::size_t kLinearKeys = 16;

    // Optional members that are absent leave the field as the record was constructed, unknown keys
    // are passed over, and a repeated key counts by its last value.
    void ReadAnim(const element& e, AnimParameters& out) {
        static constexpr std::string_view required[] = {"name", "playType"};
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            InKey(key, [&] {
                if (Is(key, "name")) {
                    out._name.assign(AsStringView(field.value));
                    seen |= 1;
                } else if (Is(key, "playType")) {
                    out._playType = AsEnum<AnimationPlayType>(field.value);
                    seen |= 2;
                } else if (Is(key, "mixTime")) {
                    out._mixTime = static_cast<float>(AsDouble(field.value));
                } else if (Is(key, "start")) {
                    out._min = AsInt(field.value);
                } else if (Is(key, "finish")) {
                    out._max = AsInt(field.value);
                }
            });
        }
        RequireKeys(seen, required);
    }

    void ReadAnimations(const element& e, CharacterAnimations& out) {
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            // Part gives the slot for a key it knows and null for others, so unknown keys are
            // passed over. A null value empties the slot, undoing an earlier member with the same
            // key.
            auto* part = out.Part(key);
            if (!part) {
                continue;
            }
            InKey(key, [&] {
                if (IsNull(field.value)) {
                    part->reset();
                    return;
                }
                // Read into a local first, so the slot is changed only by an animation that was
                // read in full.
                AnimParameters anim;
                ReadAnim(field.value, anim);
                *part = std::move(anim);
            });
        }
    }

    // The character's id comes from its key in the surrounding map, not from a member of the
    // object. "animations" may be absent or null, and both leave the variant without any.
    VariantCharacterPtr ReadVariant(const element& e, const CharacterId& id) {
        static constexpr std::string_view required[] = {"position", "direction"};
        auto variant = std::make_shared<VariantCharacterData>();
        variant->_id = id;
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            InKey(key, [&] {
                if (Is(key, "position")) {
                    variant->_position = AsEnum<CharacterPosition>(field.value);
                    seen |= 1;
                } else if (Is(key, "direction")) {
                    variant->_direction = AsEnum<Direction>(field.value);
                    seen |= 2;
                } else if (Is(key, "animations")) {
                    if (IsNull(field.value)) {
                        variant->_animations.reset();
                        return;
                    }
                    CharacterAnimations animations;
                    ReadAnimations(field.value, animations);
                    variant->_animations = std::move(animations);
                }
            });
        }
        RequireKeys(seen, required);
        return variant;
    }

    // Does the work of ReadMap by hand because the variant needs the id while it is being read.
    void ReadCharacterMap(const element& e, CharacterMap& out) {
        object obj = AsObject(e);
        out.Reserve(obj.size());
        for (auto field : obj) {
            InKey(field.key, [&] {
                // The id is built before the variant, which takes it by reference, and is moved
                // into the map only once the variant has been read.
                CharacterId id(field.key);
                auto variant = ReadVariant(field.value, id);
                if (!out.Insert(std::move(id), std::move(variant))) {
                    throw SchemeError("the character \"" + std::string(field.key) +
                                      "\" is given twice");
                }
            });
        }
    }

    // Serves both the payload of an action and the "fade_screen" of scene data. Only the colour is
    // required; without "fade_type" or "time" the fields keep the values the record was
    // constructed with.
    template <class Value>
    void ReadFade(Value& e, FadeScreenData& out) {
        static constexpr std::string_view required[] = {"color"};
        ReadRecord(e, required, [&](std::string_view key, auto& v) -> unsigned {
            if (Is(key, "color")) {
                out._colorId = ColorId(AsStringView(v));
                return 1;
            }
            if (Is(key, "fade_type")) {
                out._fadeType = AsEnum<FadeType>(v);
            } else if (Is(key, "time")) {
                out._time = AsDouble(v);
            }
            return 0;
        });
    }

    // A phrase map: its entries (unique keys, in document order) in the scene's
    // arena. A second "phrase" of the same record adds to the first.
    template <class Value>
    void ReadPhraseMap(Value& e, std::span<const PhraseEntry>& out) {
        auto obj = AsObject(e);
        // Room is taken for the entries already held plus the new ones: after a first "phrase" of
        // two entries, a second of three gets an array of five, with the first two copied in and
        // count starting at 2.
        std::span<PhraseEntry> entries =
            sceneTexts->KeepArray<PhraseEntry>(out.size() + FieldCount(obj));
        std::copy(out.begin(), out.end(), entries.begin());
        std::size_t count = out.size();
        std::unordered_set<std::string_view> seen;  // only for long maps
        ForEachFieldOf(obj, [&](std::string_view key, auto& value) {
            InKey(key, [&] {
                bool twice = false;
                // Short maps are searched by comparing, which needs no allocation. When more than
                // kLinearKeys entries are held, the set is filled with all of them once, here at
                // the 18th key with 17 entries, and from then on grows with each new entry.
                if (count <= kLinearKeys) {
                    for (std::size_t i = 0; i < count && !twice; ++i) {
                        twice = entries[i].first == key;
                    }
                } else {
                    if (seen.empty()) {
                        for (std::size_t i = 0; i < count; ++i) {
                            seen.insert(entries[i].first);
                        }
                    }
                    twice = seen.count(key) != 0;
                }
                if (twice) {
                    throw SchemeError("the key \"" + std::string(key) + "\" is given twice");
                }
                // The key is copied into the scene's arena because its view may point into the
                // document or a parser's buffer, neither of which lasts as long as the record. The
                // set below holds the copy's view as well.
                entries[count] = PhraseEntry(sceneTexts->Keep(key), AsEnum<Emotion>(value));
                if (!seen.empty()) {
                    seen.insert(entries[count].first);
                }
                ++count;
            });
        });
        // Published only after all entries are read, so a failure leaves the record with its
        // earlier span.
        out = entries.first(count);
    }

    template <class Value>
    void ReadDialog(Value& e, GameDialogData& out) {
        static constexpr std::string_view required[] = {"character", "phrase"};
        ReadRecord(e, required, [&](std::string_view key, auto& v) -> unsigned {
            if (Is(key, "character")) {
                out._character = CharacterId(AsStringView(v));
                return 1;
            }
            if (Is(key, "phrase")) {
                ReadPhraseMap(v, out._phrases);
                return 2;
            }
            return 0;
        });
    }

    template <class Value>
    void ReadNarration(Value& e, NarrationData& out) {
        static constexpr std::string_view required[] = {"direction", "text"};
        ReadRecord(e, required, [&](std::string_view key, auto& v) -> unsigned {
            if (Is(key, "direction")) {
                out._direction = AsEnum<Direction>(v);
                return 1;
            }
            if (Is(key, "text")) {
                auto texts = AsArray(v);
                // A repeated "text" adds to the earlier one.
                const std::size_t before = out._narrations.size();
                // Each element is a localization key kept in the scene's arena. With two keys from
                // an earlier "text" and three new ones, five slots are taken, and the new keys go
                // to slots 2 to 4 through before + i.
                std::span<std::string_view> keys =
                    sceneTexts->KeepArray<std::string_view>(before + ItemCount(texts));
                std::copy(out._narrations.begin(), out._narrations.end(), keys.begin());
                ForEachItem(texts, [&](std::size_t i, auto& text) {
                    keys[before + i] = sceneTexts->Keep(AsStringView(text));
                });
                out._narrations = keys;
                return 2;
            }
            return 0;
        });
    }

    template <class Value>
    void ReadCustomize(Value& e, CustomizeData& out) {
        static constexpr std::string_view required[] = {"character", "mode"};
        ReadRecord(e, required, [&](std::string_view key, auto& v) -> unsigned {
            if (Is(key, "character")) {
                out._character = CharacterId(AsStringView(v));
                return 1;
            }
            if (Is(key, "mode")) {
                out._mode = AsEnum<CustomizeMode>(v);
                return 2;
            }
            return 0;
        });
    }

    // Used for choices and for look items. An amount must be a whole number that fits 32 bits, and
    // a resource given twice is refused by ReadMap.
    template <class Value>
    void ReadCost(Value& e, OrderedMap<ResourceId, int>& out) {
        ReadMap(e, out, [](auto& v) { return static_cast<int>(AsInt(v)); });
    }

    template <class Value>
    void ReadChoice(Value& e, ChoiceData& out) {
        static constexpr std::string_view required[] = {"phrase"};
        ReadRecord(e, required, [&](std::string_view key, auto& v) -> unsigned {
            if (Is(key, "phrase")) {
                out._phrase = sceneTexts->Keep(AsStringView(v));
                return 1;
            }
            if (Is(key, "cost")) {
                ReadCost(v, out._costData);
            }
            return 0;
        });
    }

    template <class Value>
    void ReadChoices(Value& e, ChoicesData& out) {
        static constexpr std::string_view required[] = {"character", "phrase", "choices"};
        ReadRecord(e, required, [&](std::string_view key, auto& v) -> unsigned {
            if (Is(key, "character")) {
                out._character = CharacterId(AsStringView(v));
                return 1;
            }
            if (Is(key, "phrase")) {
                ReadPhraseMap(v, out._phrase);
                return 2;
            }
            if (Is(key, "choices")) {
                auto choices = AsArray(v);
                // Sized before the items are read so that each choice can be filled in place by
                // its index. The count has to be taken before the iteration, as ItemCount rewinds
                // the array.
                out._choices.resize(ItemCount(choices));
                ForEachItem(choices, [&](std::size_t i, auto& choice) {
                    ReadChoice(choice, out._choices[i]);
                });
                return 4;
            }
            return 0;
        });
    }

    template <class Value>
    void ReadMinigame(Value& e, MinigameData& out) {
        static constexpr std::string_view required[] = {"type", "logic_path"};
        ReadRecord(e, required, [&](std::string_view key, auto& v) -> unsigned {
            if (Is(key, "type")) {
                out._type.assign(AsStringView(v));
                return 1;
            }
            if (Is(key, "logic_path")) {
                out._logicPath.assign(AsStringView(v));
                return 2;
            }
            return 0;
        });
    }

    // The payload of the action's type.
    template <class Value>
    void ReadPayload(Value& payload, GameNodeActionData& action) {
        // The number in emplace is the position of the payload's type in the variant, so this
        // switch has to change along with the variant's list of types. Alternative 0 is what an
        // untouched action holds, which is how an action without a payload looks. emplace starts
        // from a fresh record, so nothing of an earlier payload remains.
        switch (action._type) {
            case GameNodeActionType::Dialog:
                ReadDialog(payload, action._payload.emplace<1>());
                break;
            case GameNodeActionType::Customize:
                ReadCustomize(payload, action._payload.emplace<2>());
                break;
            case GameNodeActionType::Narration:
                ReadNarration(payload, action._payload.emplace<3>());
                break;
            case GameNodeActionType::Interactive:
                action._payload.emplace<4>(AsString(payload));
                break;
            case GameNodeActionType::Minigame:
                ReadMinigame(payload, action._payload.emplace<5>());
                break;
            case GameNodeActionType::Choices:
                ReadChoices(payload, action._payload.emplace<6>());
                break;
            case GameNodeActionType::InputName:
                action._payload.emplace<7>(AsString(payload));
                break;
            case GameNodeActionType::FadeScreen:
                ReadFade(payload, action._payload.emplace<8>());
                break;
        }
    }

    void ReadAction(const element& e, GameNodeActionData& action) {
        // One pass: the type and the payload candidates (the payload of the type is
        // read once the type is known, wherever it stands).
        element typeValue;
        // Elements are only remembered during the walk and read after it, which a DOM allows at no
        // cost. Storing over the earlier element makes the last of several equal keys count, for
        // the type as well as for each payload.
        bool hasType = false;
        element candidates[8];
        bool present[8] = {};
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            if (Is(key, "type")) {
                typeValue = field.value;
                hasType = true;
                continue;
            }
            const int t = PayloadIndexOf(key);
            if (t >= 0) {
                candidates[t] = field.value;
                present[t] = true;
            }
        }
        if (!hasType) {
            throw SchemeError("the required key \"type\" is missing");
        }
        InKey("type", [&] { action._type = AsEnum<GameNodeActionType>(typeValue); });
        std::string_view payloadKey = GameNodeActionData::PayloadKey(action._type);
        // A type without a payload key is complete with its type alone. This return also stands
        // before the arrays are indexed by the type, as they have room only for the eight types
        // that have a payload.
        if (payloadKey.empty()) {
            return;
        }
        const int typeIndex = static_cast<int>(action._type);
        // A payload that is absent or null is no error: the action keeps its type and an empty
        // payload.
        if (!present[typeIndex] || IsNull(candidates[typeIndex])) {
            return;
        }
        element payload = candidates[typeIndex];
        InKey(payloadKey, [&] { ReadPayload(payload, action); });
        if (keepWrittenJson) {
            AppendJson(action._payloadText, payload);
        }
    }

    // Requires "id", an array of strings that may be empty, and "type". The timing and looping
    // members are optional and keep the record's own values when absent.
    void ReadAudioAction(const element& e, AudioAction& out) {
        static constexpr std::string_view required[] = {"id", "type"};
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            InKey(key, [&] {
                if (Is(key, "id")) {
                    array ids = AsArray(field.value);
                    out._id.reserve(ids.size());
                    std::size_t i = 0;
                    for (element id : ids) {
                        AtIndex(i++, [&] { out._id.emplace_back(AsStringView(id)); });
                    }
                    seen |= 1;
                } else if (Is(key, "type")) {
                    out._audioActionType = AsEnum<AudioActionType>(field.value);
                    seen |= 2;
                } else if (Is(key, "delay")) {
                    out._delay = AsDouble(field.value);
                } else if (Is(key, "fadeIn")) {
                    out._fadeIn = AsDouble(field.value);
                } else if (Is(key, "fadeOut")) {
                    out._fadeOut = AsDouble(field.value);
                } else if (Is(key, "loop")) {
                    out._looped = AsBool(field.value);
                } else if (Is(key, "shuffle")) {
                    out._shuffle = AsBool(field.value);
                }
            });
        }
        RequireKeys(seen, required);
    }

    AudioDataPtr ReadAudio(const element& e) {
        auto audio = std::make_shared<AudioData>();
        for (auto field : AsObject(e)) {
            // Only "actions" is looked at; any other member of an audio object is passed over.
            if (!Is(field.key, "actions")) {
                continue;
            }
            InKey(field.key, [&] {
                // Null is treated like an absent list: the function leaves before _hasActions is
                // set. An empty array does set it, so the two can be told apart later.
                if (IsNull(field.value)) {
                    return;
                }
                array actions = AsArray(field.value);
                audio->_audioActions.resize(actions.size());
                std::size_t i = 0;
                for (element action : actions) {
                    AtIndex(i, [&] { ReadAudioAction(action, audio->_audioActions[i]); });
                    ++i;
                }
                audio->_hasActions = true;
                if (keepWrittenJson) {
                    AppendJson(audio->_actionsText, field.value);
                }
            });
        }
        return audio;
    }

    template <class Value>
    void ReadLink(Value& e, GameNodeLink& out) {
        static constexpr std::string_view required[] = {"node", "transition"};
        ReadRecord(e, required, [&](std::string_view key, auto& v) -> unsigned {
            if (Is(key, "node")) {
                out._node.assign(AsStringView(v));
                return 1;
            }
            if (Is(key, "transition")) {
                auto transition = AsObject(v);
                // Cleared first so that a repeated "transition" replaces the earlier one whole. An
                // empty object is accepted and leaves the type empty.
                out._transitionType.clear();
                out._transitionValue = JsonValue();
                // Only the first member counts.
                bool first = true;
                // For {"a":1,"b":2} the link gets type a and value 1. The walk still goes on to
                // the end, so later members are checked as skipped values, and a first member that
                // is null sets the type with an empty value.
                ForEachFieldOf(transition, [&](std::string_view kind, auto& value) {
                    if (first && !IsNull(value)) {
                        out._transitionValue = ToJson(value);
                    }
                    if (first) {
                        out._transitionType.assign(kind);
                    }
                    first = false;
                });
                return 2;
            }
            return 0;
        });
    }

    // Stands for "no action" in the index that ReadNode hands back; no position in an array can
    // reach it.
    static constexpr std::size_t kNoAction = static_cast<std::size_t>(-1);

    // Reads a node. Its links are appended to `links` (the scene's), `linkCount`
    // tells how many; its action, if any, is appended to `actions` at `actionIndex`.
    template <class Value>
    void ReadNode(Value& e, GameNode& out, std::vector<GameNodeLink>& links, std::size_t& linkCount,
                  std::vector<GameNodeActionData>& actions, std::size_t& actionIndex) {
        // Only these two keys are required. The rest are optional, and for "audio", "action",
        // "characters" and "override_character_parameters" a null undoes what an earlier member
        // with the same key gave.
        static constexpr std::string_view required[] = {"id", "links"};
        unsigned seen = 0;
        ForEachField(e, [&](std::string_view key, auto& value) {
            InKey(key, [&] {
                if (Is(key, "id")) {
                    out._id.assign(AsStringView(value));
                    seen |= 1;
                } else if (Is(key, "links")) {
                    auto items = AsArray(value);
                    // Drops the links this node has added so far. If the scene had 10 links and a
                    // first "links" added 3, the array goes from 13 back to 10. This works only
                    // because the node's links are the last in the array and linkCount starts at 0
                    // for each node.
                    links.resize(links.size() - linkCount);  // a repeated key replaces
                    const std::size_t first = links.size();
                    // Appended one by one: counting first would walk the array twice.
                    ForEachItem(items, [&](std::size_t, auto& link) {
                        // The reference from back() is used only until the next link is appended,
                        // since growing the array may move its elements.
                        links.emplace_back();
                        ReadLink(link, links.back());
                    });
                    linkCount = links.size() - first;
                    seen |= 2;
                } else if (Is(key, "animation")) {
                    if (!IsNull(value)) {
                        out.MutableDetails().animation = AsString(value);
                    }
                } else if (Is(key, "flags")) {
                    out._flags = AsEnum<GameNodeFlags>(value);
                } else if (Is(key, "audio")) {
                    // ReadAudio must finish with the element before anything else is parsed
                    // through Dom, because the on-demand path uses one parser for all such parts.
                    out._audio = IsNull(value) ? nullptr : ReadAudio(AsDom(value));
                } else if (Is(key, "action")) {
                    if (IsNull(value)) {
                        actionIndex = kNoAction;  // an earlier "action" of the node is unused
                        return;
                    }
                    // Into the scene's array; the node points at it once the array is
                    // complete (see ReadSceneContent).
                    if (actionIndex == kNoAction) {
                        // The position is kept and not a pointer, since later nodes may make the
                        // array move. After an action was undone by a null, a further "action"
                        // takes a new slot and the old one remains in the array without a node.
                        actionIndex = actions.size();
                        actions.emplace_back();
                    } else {
                        // A repeated "action" starts over in the same slot, so nothing of the
                        // earlier type or payload is left behind.
                        actions[actionIndex] = GameNodeActionData();
                    }
                    ReadAction(value, actions[actionIndex]);
                } else if (Is(key, "characters")) {
                    if (IsNull(value)) {
                        // Details are tested here and not requested, so a null does not ask
                        // MutableDetails for them on a node that has none.
                        if (out._details) {
                            out._details->nodeCharacters.reset();
                        }
                        return;
                    }
                    auto& own = out.MutableDetails().nodeCharacters;
                    // A new map for each occurrence: reading a repeated "characters" into the old
                    // one would refuse the characters they share as given twice.
                    own = std::make_unique<CharacterMap>();
                    ReadCharacterMap(AsDom(value), *own);
                } else if (Is(key, "override_character_parameters")) {
                    if (IsNull(value)) {
                        if (out._details) {
                            out._details->overrides.reset();
                        }
                        return;
                    }
                    auto& overrides = out.MutableDetails().overrides;
                    overrides = std::make_unique<OverrideMap>();
                    const element written = AsDom(value);
                    ReadMap(written, *overrides, [](const element& v) {
                        // An override is kept as a JSON value and not bound to a record here, so
                        // this checks only its outer shape: null or an object passes, anything
                        // else is refused with the character's key in the pointer.
                        if (!IsNull(v) && v.type() != element_type::OBJECT) {
                            WrongType(v, "null or an object");
                        }
                        return ToJsonValue(v);
                    });
                }
            });
        });
        RequireKeys(seen, required);
    }

    template <class Value>
    void ReadSceneContent(Value& e, SceneContentData& out) {
        // The scene's key and story are not read here; ReadStory has already set them on the
        // record.
        static constexpr std::string_view required[] = {"id", "default_characters", "nodes"};
        unsigned seen = 0;
        ForEachField(e, [&](std::string_view key, auto& value) {
            InKey(key, [&] {
                if (Is(key, "id")) {
                    out._id = SceneId(AsStringView(value));
                    seen |= 1;
                } else if (Is(key, "default_characters")) {
                    ReadCharacterMap(AsDom(value), out._defaultCharacters);
                    seen |= 2;
                } else if (Is(key, "nodes")) {
                    // Has to be set before any node is read: phrases, narration texts and choices
                    // are kept in this arena, and it belongs to the same scene as the records that
                    // point into it.
                    sceneTexts = &out._texts;
                    auto nodes = AsArray(value);
                    // Counted (a walk over the array) only where the reader already
                    // has the count; on demand the sizes are guessed from the scenes
                    // read before (scenes of a document are written alike), and the
                    // arrays grow past a wrong guess.
                    std::size_t count = 0;
                    std::size_t linkCount = 0;
                    std::size_t actionCount = 0;
                    if constexpr (std::is_same_v<decltype(nodes), array>) {
                        count = nodes.size();
                        // The DOM path knows the number of nodes but not of links, so it reserves
                        // a quarter more than one link per node: 100 nodes reserve room for 125
                        // links.
                        linkCount = count + count / 4;
                        actionCount = count;
                    } else if (density.nodesPerByte > 0) {
                        // A guess never asks for more than the text can hold nor more
                        // than a long scene has: a document whose scenes differ
                        // cannot make it reserve much more than it reads.
                        auto guess = [&](double estimate, std::size_t leastBytes,
                                         std::size_t most) {
                            // If the last scene had 100 nodes in 20000 bytes, a scene of 40000
                            // bytes gives 40000 * 0.005 * 1.05 = 210, plus 8 makes 218 nodes. The
                            // text could hold at most 40000 / 20 = 2000, so 218 stands. The
                            // smallest of the three values wins.
                            return std::min({static_cast<std::size_t>(estimate) + 8,
                                             sceneBytes / leastBytes, most});
                        };
                        count = guess(static_cast<double>(sceneBytes) * density.nodesPerByte * 1.05,
                                      kLeastNodeBytes, kMostGuessedNodes);
                        linkCount = guess(static_cast<double>(count) * density.linksPerNode,
                                          kLeastLinkBytes, kMostGuessedNodes * 4);
                        // The number of guessed nodes is the upper limit here, as a node points to
                        // one action at most.
                        actionCount = guess(static_cast<double>(count) * density.actionsPerNode,
                                            kLeastNodeBytes, count);
                    }
                    // Cleared so that a repeated "nodes" replaces the earlier list.
                    out._nodes.clear();
                    out._nodes.reserve(count);
                    out._links.clear();
                    out._links.reserve(linkCount);
                    out._actions.clear();
                    out._actions.reserve(actionCount);
                    // Where each node's links and action lie, by position. The arrays may move
                    // while they grow, so pointers are made from these positions only at the end.
                    struct Parts {
                        std::size_t firstLink = 0;
                        std::size_t linkCount = 0;
                        std::size_t action = kNoAction;
                    };
                    std::vector<Parts> parts;
                    parts.reserve(count);
                    ForEachItem(nodes, [&](std::size_t, auto& node) {
                        Parts& p = parts.emplace_back();
                        // Noted before the node is read, so its links lie from here on without
                        // gaps: ReadNode appends them in one run, and no other node is read in
                        // between.
                        p.firstLink = out._links.size();
                        ReadNode(node, out._nodes.emplace_back(), out._links, p.linkCount,
                                 out._actions, p.action);
                    });
                    // The DOM path leaves sceneBytes at 0 and needs no guess, and an empty scene
                    // says nothing about the next one and would divide by zero.
                    if (sceneBytes > 0 && !out._nodes.empty()) {
                        const auto nodeCount = static_cast<double>(out._nodes.size());
                        density.nodesPerByte = nodeCount / static_cast<double>(sceneBytes);
                        density.linksPerNode =
                            static_cast<double>(out._links.size()) / nodeCount * 1.02;
                        density.actionsPerNode =
                            static_cast<double>(out._actions.size()) / nodeCount * 1.02;
                    }
                    // Gives back what the guess reserved too much. This may move the arrays, so it
                    // has to come before the nodes are pointed into them.
                    out._nodes.shrink_to_fit();
                    out._links.shrink_to_fit();
                    out._actions.shrink_to_fit();
                    // The arrays are complete: now the nodes can point into them
                    // (moving the scene keeps the arrays where they are).
                    for (std::size_t n = 0; n < parts.size(); ++n) {
                        GameNode& node = out._nodes[n];
                        // A node whose first link is 10 and whose count is 3 sees links 10 to 12
                        // of the scene's array. The scene owns the links, so the span must not be
                        // used once that array is gone or changed in size.
                        node._links = std::span<GameNodeLink>(
                            out._links.data() + parts[n].firstLink, parts[n].linkCount);
                        node._action = nullptr;
                        node._customizes = false;
                        if (parts[n].action != kNoAction) {
                            node._action = &out._actions[parts[n].action];
                            // Remembers whether the action is a customize action, so this can be
                            // asked of the node without looking at the payload.
                            node._customizes = node._action->Customize() != nullptr;
                        }
                    }
                    seen |= 4;
                }
            });
        });
        RequireKeys(seen, required);
    }

    template <class Value>
    void ReadStory(Value& e, Story& out, const StoryId& storyId) {
        // On demand, a story is finished here with scenes that are only keys and empty records;
        // ReadPendingScenes fills them later. Read from a DOM element, the scenes are complete on
        // return.
        static constexpr std::string_view required[] = {"entry", "scenes"};
        unsigned seen = 0;
        out._storyId = storyId;
        ForEachField(e, [&](std::string_view key, auto& value) {
            InKey(key, [&] {
                if (Is(key, "entry")) {
                    out._entry.assign(AsStringView(value));
                    seen |= 1;
                } else if (Is(key, "scenes")) {
                    ForEachField(value, [&](std::string_view sceneKey, auto& scene) {
                        InKey(sceneKey, [&] {
                            // The key and the story id are set now, because the second pass fills
                            // the content of this same record and leaves those two alone.
                            SceneContentData content;
                            content._key = std::string(sceneKey);
                            content._story = storyId;
                            std::string_view sceneText;
                            if constexpr (std::is_same_v<Value, od::value>) {
                                // Read once the document's parser is gone (see Read).
                                od::object sceneObject = AsObject(scene);
                                // Taking the raw text moves the walk past the scene without
                                // reading its members, so a mistake inside it does not show until
                                // the second pass.
                                sceneText = Take(sceneObject.raw_json());
                            } else {
                                ReadSceneContent(scene, content);
                            }
                            // Taken before the insertion, so it is the position the new entry will
                            // get: with three scenes present the new one stands at 3.
                            const std::size_t position = out._scenes.Size();
                            std::string name(sceneKey);
                            if (!out._scenes.Insert(std::move(name), std::move(content))) {
                                throw SchemeError("the scene key \"" + std::string(sceneKey) +
                                                  "\" is given twice");
                            }
                            // Only a scene that has its entry is read later: a repeated
                            // key would otherwise leave a pending scene with no entry.
                            if constexpr (std::is_same_v<Value, od::value>) {
                                pendingScenes.push_back({&out, std::string(storyId.Value()),
                                                         std::string(sceneKey), sceneText,
                                                         position});
                            }
                        });
                    });
                    seen |= 2;
                }
            });
        });
        RequireKeys(seen, required);
    }

    // A wrapper object of which only "story" is read. The id is handed in from the record, as the
    // text gives it only as a key further out.
    template <class Value>
    void ReadStoryGraph(Value& e, StoryGraph& out, const StoryId& storyId) {
        static constexpr std::string_view required[] = {"story"};
        unsigned seen = 0;
        ForEachField(e, [&](std::string_view key, auto& value) {
            if (Is(key, "story")) {
                InKey(key, [&] { ReadStory(value, out._story, storyId); });
                seen |= 1;
            }
        });
        RequireKeys(seen, required);
    }

    // "avatar" and "group" are optional, and null means the same as absent, also when it follows
    // an earlier value.
    void ReadCharacter(const element& e, CharacterData& out) {
        static constexpr std::string_view required[] = {"name", "sex", "resource"};
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            InKey(key, [&] {
                if (Is(key, "name")) {
                    out._characterName.assign(AsStringView(field.value));
                    seen |= 1;
                } else if (Is(key, "sex")) {
                    out._sex = AsEnum<Sex>(field.value);
                    seen |= 2;
                } else if (Is(key, "resource")) {
                    out._resource.assign(AsStringView(field.value));
                    seen |= 4;
                } else if (Is(key, "avatar")) {
                    if (IsNull(field.value)) {
                        out._avatar.reset();
                    } else {
                        out._avatar = AsString(field.value);
                    }
                } else if (Is(key, "group")) {
                    if (IsNull(field.value)) {
                        out._group.reset();
                    } else {
                        out._group = CharacterGroupId(AsStringView(field.value));
                    }
                }
            });
        }
        RequireKeys(seen, required);
    }

    // The id of a character is its key in the map, so ReadCharacter does not see it. A repeated id
    // is refused by ReadMap.
    void ReadCharacters(const element& e, CharactersData& out) {
        static constexpr std::string_view required[] = {"characters"};
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            if (Is(field.key, "characters")) {
                InKey(field.key, [&] {
                    ReadMap(field.value, out._characters, [this](const element& v) {
                        CharacterData character;
                        ReadCharacter(v, character);
                        return character;
                    });
                });
                seen |= 1;
            }
        }
        RequireKeys(seen, required);
    }

    void ReadSceneData(const element& e, SceneData& out) {
        static constexpr std::string_view required[] = {"id", "resource", "fade_screen"};
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            InKey(key, [&] {
                if (Is(key, "id")) {
                    out._id = SceneId(AsStringView(field.value));
                    seen |= 1;
                } else if (Is(key, "resource")) {
                    out._resource.assign(AsStringView(field.value));
                    seen |= 2;
                } else if (Is(key, "fade_screen")) {
                    ReadFade(field.value, out._fadeScreen);
                    seen |= 4;
                }
            });
        }
        RequireKeys(seen, required);
    }

    void ReadScenes(const element& e, ScenesData& out) {
        static constexpr std::string_view required[] = {"scenes"};
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            if (Is(field.key, "scenes")) {
                InKey(field.key, [&] {
                    ReadMap(field.value, out._scenes, [this](const element& v) {
                        // Each record lives on the heap by itself, so its address does not change
                        // when the map moves its entries; the view made below depends on that.
                        auto scene = std::make_unique<SceneData>();
                        ReadSceneData(v, *scene);
                        return scene;
                    });
                });
                seen |= 1;
            }
        }
        RequireKeys(seen, required);
        // The view is built anew from the finished map and holds plain pointers to records that
        // _scenes owns. It has to be rebuilt whenever scenes are added or removed. No id can
        // appear twice, since ReadMap has refused repeats.
        out._view = {};
        out._view.Reserve(out._scenes.Size());
        for (const auto& [id, scene] : out._scenes) {
            out._view.Append(id, scene.get());
        }
    }

    // "cost" is optional, and an item without it has an empty cost map.
    std::shared_ptr<const LookItemDesc> ReadLookItem(const element& e) {
        static constexpr std::string_view required[] = {"name", "skin"};
        auto item = std::make_shared<LookItemDesc>();
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            InKey(key, [&] {
                if (Is(key, "name")) {
                    item->_name.assign(AsStringView(field.value));
                    seen |= 1;
                } else if (Is(key, "skin")) {
                    item->_skin.assign(AsStringView(field.value));
                    seen |= 2;
                } else if (Is(key, "cost")) {
                    ReadCost(field.value, item->_costData);
                }
            });
        }
        RequireKeys(seen, required);
        return item;
    }

    // Keeps the ids in the order written, repeats included. An empty array gives an empty list.
    template <class Id>
    std::vector<Id> ReadIdList(const element& e) {
        array list = AsArray(e);
        std::vector<Id> ids;
        ids.reserve(list.size());
        std::size_t i = 0;
        for (element id : list) {
            AtIndex(i++, [&] { ids.emplace_back(AsStringView(id)); });
        }
        return ids;
    }

    // Eight sections are required, so a complete look has seen = 255. Any of them may be an empty
    // object, since the test is for the key and not for its contents.
    void ReadLook(const element& e, LookSettings& out) {
        static constexpr std::string_view required[] = {"bodyColors", "hairs",         "hairColors",
                                                        "eyeColors",  "emotionCircle", "frames",
                                                        "hairRefs",   "hairColorsRefs"};
        unsigned seen = 0;
        // Six of the sections are maps of the same kind of item and share this reader; the two
        // reference sections are maps from an id to a list of ids.
        auto item = [this](const element& v) { return ReadLookItem(v); };
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            InKey(key, [&] {
                if (Is(key, "bodyColors")) {
                    ReadMap(field.value, out._bodyColors, item);
                    seen |= 1;
                } else if (Is(key, "hairs")) {
                    ReadMap(field.value, out._hairs, item);
                    seen |= 2;
                } else if (Is(key, "hairColors")) {
                    ReadMap(field.value, out._hairColors, item);
                    seen |= 4;
                } else if (Is(key, "eyeColors")) {
                    ReadMap(field.value, out._eyeColors, item);
                    seen |= 8;
                } else if (Is(key, "emotionCircle")) {
                    ReadMap(field.value, out._emotionCircle, item);
                    seen |= 16;
                } else if (Is(key, "frames")) {
                    ReadMap(field.value, out._frame, item);
                    seen |= 32;
                } else if (Is(key, "hairRefs")) {
                    ReadMap(field.value, out._hairRefs,
                            [this](const element& v) { return ReadIdList<HairId>(v); });
                    seen |= 64;
                } else if (Is(key, "hairColorsRefs")) {
                    ReadMap(field.value, out._hairColorRefs,
                            [this](const element& v) { return ReadIdList<HairColorId>(v); });
                    seen |= 128;
                }
            });
        }
        RequireKeys(seen, required);
    }

    // The ids are stored as written and are not looked up in the sections of the look here. Note
    // that the keys are singular where the sections use the plural: "hair" against "hairs",
    // "frame" against "frames".
    LookState ReadLookState(const element& e) {
        static constexpr std::string_view required[] = {"bodyColor", "hair",          "hairColor",
                                                        "eyeColor",  "emotionCircle", "frame"};
        LookState state;
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            InKey(key, [&] {
                if (Is(key, "bodyColor")) {
                    state._bodyColor = BodyColorId(AsStringView(field.value));
                    seen |= 1;
                } else if (Is(key, "hair")) {
                    state._hair = HairId(AsStringView(field.value));
                    seen |= 2;
                } else if (Is(key, "hairColor")) {
                    state._hairColor = HairColorId(AsStringView(field.value));
                    seen |= 4;
                } else if (Is(key, "eyeColor")) {
                    state._eyeColor = EyesColorId(AsStringView(field.value));
                    seen |= 8;
                } else if (Is(key, "emotionCircle")) {
                    state._emotionCircle = EmotionCircleId(AsStringView(field.value));
                    seen |= 16;
                } else if (Is(key, "frame")) {
                    state._frame = FrameId(AsStringView(field.value));
                    seen |= 32;
                }
            });
        }
        RequireKeys(seen, required);
        return state;
    }

    void ReadPlayer(const element& e, PlayerSettings& out) {
        static constexpr std::string_view required[] = {"name", "look", "defaultlooks"};
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            InKey(key, [&] {
                if (Is(key, "name")) {
                    static constexpr std::string_view nameKeys[] = {"nameLengthMin",
                                                                    "nameLengthMax"};
                    // The name rules are an object of their own and need a mask of their own,
                    // apart from that of the player.
                    unsigned nameSeen = 0;
                    for (auto rule : AsObject(field.value)) {
                        InKey(rule.key, [&] {
                            if (Is(rule.key, "nameLengthMin")) {
                                out._name._nameLengthMin = AsInt(rule.value);
                                nameSeen |= 1;
                            } else if (Is(rule.key, "nameLengthMax")) {
                                out._name._nameLengthMax = AsInt(rule.value);
                                nameSeen |= 2;
                            }
                        });
                    }
                    // Tested inside the InKey of "name", so a missing rule is reported at that
                    // object and not at the player.
                    RequireKeys(nameSeen, nameKeys);
                    seen |= 1;
                } else if (Is(key, "look")) {
                    ReadLook(field.value, out._look);
                    seen |= 2;
                } else if (Is(key, "defaultlooks")) {
                    ReadMap(field.value, out._defaultLooks,
                            [this](const element& v) { return ReadLookState(v); });
                    seen |= 4;
                }
            });
        }
        RequireKeys(seen, required);
    }

    // All four texts are required, but an empty string is accepted for each.
    void ReadStoryInfo(const element& e, StoryInfo& out) {
        static constexpr std::string_view required[] = {"storyName", "storyDescription", "genre",
                                                        "icon"};
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            InKey(key, [&] {
                if (Is(key, "storyName")) {
                    out._storyName.assign(AsStringView(field.value));
                    seen |= 1;
                } else if (Is(key, "storyDescription")) {
                    out._storyDescription.assign(AsStringView(field.value));
                    seen |= 2;
                } else if (Is(key, "genre")) {
                    out._genre.assign(AsStringView(field.value));
                    seen |= 4;
                } else if (Is(key, "icon")) {
                    out._icon.assign(AsStringView(field.value));
                    seen |= 8;
                }
            });
        }
        RequireKeys(seen, required);
    }

    // Expects the record's id to be set already, since the story and its scenes get copies of it.
    // The "scenes" here are the scene data with their resources; the scenes made of nodes stand
    // deeper, under "story".
    void ReadStorySettings(od::value& e, StoryGameSettings& out) {
        static constexpr std::string_view required[] = {"player", "story", "characters", "scenes",
                                                        "storydata"};
        unsigned seen = 0;
        ForEachField(e, [&](std::string_view key, od::value& value) {
            InKey(key, [&] {
                if (Is(key, "player")) {
                    // Each element from Dom is used up inside its own branch, as the next Dom call
                    // overwrites it. Only "story" is handed on as an on-demand value, because it
                    // holds nearly all of the text.
                    ReadPlayer(Dom(value), out._player);
                    seen |= 1;
                } else if (Is(key, "story")) {
                    ReadStoryGraph(value, out._story, out._id);
                    seen |= 2;
                } else if (Is(key, "characters")) {
                    ReadCharacters(Dom(value), out._characters);
                    seen |= 4;
                } else if (Is(key, "scenes")) {
                    ReadScenes(Dom(value), out._scenes);
                    seen |= 8;
                } else if (Is(key, "storydata")) {
                    ReadStoryInfo(Dom(value), out._storyInfo);
                    seen |= 16;
                }
            });
        });
        RequireKeys(seen, required);
    }

    // ---- on-demand only --------------------------------------------------------

    // A value read through the DOM functions, parsed alone from its own text. The
    // element lives until the next call.
    element Dom(od::value& v) {
        // Objects and arrays are taken whole, which also moves the walk past them. A scalar is
        // only looked at, so ForEachFieldOf sees it as unread and checks it once more, which does
        // no harm.
        std::string_view text;
        switch (TypeOf(v)) {
            case od::json_type::object: {
                od::object obj = Take(v.get_object());
                text = Take(obj.raw_json());
                break;
            }
            case od::json_type::array: {
                od::array items = Take(v.get_array());
                text = Take(items.raw_json());
                break;
            }
            default:
                // The token may carry blanks up to the next one; the DOM parser ignores them.
                text = v.raw_json_token();
                break;
        }
        // The text lies inside the padded document: what follows it is readable.
        const simdjson::padded_string_view padded(
            text.data(), text.size(),
            static_cast<std::size_t>(tDocumentEnd + simdjson::SIMDJSON_PADDING - text.data()));
        element part;
        if (auto error = partParser.parse(padded).get(part); error != simdjson::SUCCESS) {
            Broken(error);
        }
        return part;
    }
    element AsDom(od::value& v) { return Dom(v); }
    // The counterpart for values that are elements already, so that a template such as ReadNode
    // can call AsDom without knowing which kind it has.
    static const element& AsDom(const element& e) { return e; }

    // Scalars are converted directly and only objects and arrays take the way over the DOM parser,
    // since the value of a transition is converted for each link of a story.
    JsonValue ToJson(od::value& v) {
        switch (TypeOf(v)) {
            case od::json_type::null:
                return JsonValue();
            case od::json_type::boolean:
                return JsonValue(AsBool(v));
            case od::json_type::number:
                switch (Take(v.get_number_type())) {
                    case od::number_type::signed_integer:
                        return JsonValue(Take(v.get_int64()));
                    case od::number_type::unsigned_integer:
                        // Reached only by numbers above the signed 64-bit range. They become
                        // doubles and may lose their last digits: 18446744073709551615 turns into
                        // 18446744073709551616.
                        return JsonValue(static_cast<double>(Take(v.get_uint64())));
                    default:
                        return JsonValue(Take(v.get_double()));
                }
            case od::json_type::string:
                return JsonValue(AsStringView(v));
            default:
                return SchemeReader::ToJsonValue(Dom(v));
        }
    }
    static JsonValue ToJson(const element& e) { return SchemeReader::ToJsonValue(e); }

    // The type and the payload may stand in any order, and a repeated key counts
    // by its last occurrence: a first pass finds where each is, a second reads the
    // type and a third the payload of that type. An action whose type stands first
    // and once, with its payload at most once (as written mostly), is read in the
    // first pass alone; a problem found there is reported once the pass has seen
    // that no later key repeats what it read.
    void ReadAction(od::value& e, GameNodeActionData& action) {
        od::object obj = AsObject(e);
        constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);
        // Reads a payload for the type already stored in action, so that type has to be set first.
        // A null payload leaves the action without one.
        auto readPayload = [&](od::value& payload) {
            std::string_view payloadKey = GameNodeActionData::PayloadKey(action._type);
            if (IsNull(payload)) {
                return;
            }
            InKey(payloadKey, [&] {
                if (keepWrittenJson) {
                    // An on-demand value can be taken only once, but here it is needed twice, for
                    // the record and for the text. It is therefore parsed into an element that
                    // serves both.
                    element written = Dom(payload);
                    ReadPayload(written, action);
                    AppendJson(action._payloadText, written);
                } else {
                    ReadPayload(payload, action);
                }
            });
        };
        // Positions count all members of the object from 0, including those that are neither type
        // nor payload. The later passes count the same way.
        std::size_t typeAt = kAbsent;
        std::size_t payloadAt[8];
        std::fill(std::begin(payloadAt), std::end(payloadAt), kAbsent);
        bool typeRepeated = false;
        bool typeRead = false;             // the type, read as the first key
        bool payloadRepeated = false;      // the payload of the type read, given again
        std::optional<SchemeError> early;  // a problem of what was read in this pass
        std::size_t at = 0;
        for (auto result : obj) {
            od::field field = Take(std::move(result));
            const std::string_view key = KeyOf(field);
            if (Is(key, "type")) {
                // Once a first "type" has been noted, each further one sets this, and typeAt moves
                // on to the last.
                typeRepeated = typeAt != kAbsent;
                typeAt = at;
                // Only a type in first place is read at once: a type further on may come after its
                // payload, which the walk has then already passed.
                if (at == 0) {
                    try {
                        InKey("type",
                              [&] { action._type = AsEnum<GameNodeActionType>(field.value()); });
                        typeRead = true;
                    } catch (SchemeError& problem) {
                        // The problem is held and not thrown, because a later "type" would replace
                        // this one and make the mistake irrelevant.
                        early = std::move(problem);
                    }
                }
            } else if (const int t = PayloadIndexOf(key); t >= 0) {
                // For {"type":"Dialog","dialog":{...}} the type is read at 0. At 1 the payload
                // index matches it and payloadAt is still absent, so the payload is read at once
                // and the pass ends with everything done.
                const bool ofTheType = typeRead && t == static_cast<int>(action._type);
                payloadRepeated = payloadRepeated || (ofTheType && payloadAt[t] != kAbsent);
                // Noted for payloads of other types as well, since a repeated "type" may turn out
                // to select one of them.
                payloadAt[t] = at;
                if (ofTheType && !payloadRepeated && !early &&
                    !GameNodeActionData::PayloadKey(action._type).empty()) {
                    try {
                        readPayload(field.value());
                    } catch (SchemeError& problem) {
                        early = std::move(problem);
                    }
                }
            }
            ++at;
        }
        if (typeAt == kAbsent) {
            throw SchemeError("the required key \"type\" is missing");
        }
        // What was read counts only if nothing later replaced it. An action without any payload
        // ends here too, as long as its type stands first and once.
        if (typeAt == 0 && !typeRepeated && !payloadRepeated) {
            if (early) {
                throw *early;
            }
            return;
        }
        action = GameNodeActionData();  // read again from the keys that count
        // The type, and the payload in the same pass when it follows the type (as
        // it mostly does).
        auto payloadOf = [&] {
            // A type without a payload key leaves here, before payloadAt is indexed, as that array
            // has room only for the eight types that have one.
            if (GameNodeActionData::PayloadKey(action._type).empty()) {
                return kAbsent;
            }
            return payloadAt[static_cast<int>(action._type)];
        };
        (void)Take(obj.reset());
        std::size_t i = 0;
        std::size_t payload = kAbsent;
        for (auto result : obj) {
            od::field field = Take(std::move(result));
            if (i == typeAt) {
                InKey("type", [&] { action._type = AsEnum<GameNodeActionType>(field.value()); });
                payload = payloadOf();
                // With {"dialog":{...},"type":"Dialog"} the type is found at 1 and the payload at
                // 0, already behind the walk. The loop stops and the third pass fetches member 0.
                // Without a payload there is nothing more to read.
                if (payload == kAbsent || payload < typeAt) {
                    break;
                }
            } else if (i == payload) {
                readPayload(field.value());
                return;
            }
            ++i;
        }
        if (payload == kAbsent) {
            return;
        }
        (void)Take(obj.reset());
        i = 0;
        for (auto result : obj) {
            od::field field = Take(std::move(result));
            // The position decides and not the key, so among several payloads with the same key
            // the last one is read.
            if (i++ == payload) {
                readPayload(field.value());
                return;
            }
        }
    }

    std::unique_ptr<GameSettings> Read(od::parser& parser, od::parser& sceneParser,
                                       const simdjson::padded_string_view& text,
                                       const std::string& sourceName, bool releaseIndex) {
        // Tested before any parser is given the text. The shift by 20 turns bytes into MB for the
        // message, and the place reported is the first byte beyond the limit.
        if (text.size() > SchemeReader::kMaxDocumentBytes) {
            SchemeError failure("the document is larger than " +
                                std::to_string(SchemeReader::kMaxDocumentBytes >> 20) + " MB");
            failure.SetSource(sourceName);
            TextPosition position = PositionOfOffset(text, SchemeReader::kMaxDocumentBytes);
            failure.SetLocation(position.line, position.column);
            throw failure;
        }
        // Both parsers keep to the nesting limit; the scenes' one grows to the
        // largest scene.
        for (od::parser* each : {&parser, &sceneParser}) {
            // A parser kept from an earlier read has the depth already and keeps its buffers;
            // allocating again would be wasted work.
            if (each->max_depth() == SchemeReader::kMaxDepth) {
                continue;
            }
            // A one-off read asks for an index large enough to get a mapping of its
            // own from the allocator, so that giving it back returns its pages to the
            // system (from the allocator's heap they would stay with the process).
            std::size_t capacity = each->capacity();
            if (each == &parser) {
                capacity = std::max(capacity, text.size());
                if (releaseIndex) {
                    // kOwnMappingAbove is 8 MB of text, so at four bytes of index per byte the
                    // index takes 32 MB even for a small document. This applies only when the
                    // index is to be given back.
                    capacity = std::max(capacity, kOwnMappingAbove);
                }
            }
            if (auto error = each->allocate(capacity, SchemeReader::kMaxDepth);
                error != simdjson::SUCCESS) {
                SchemeError failure("the document cannot be read: " +
                                    std::string(simdjson::error_message(error)));
                failure.SetSource(sourceName);
                throw failure;
            }
        }
        // From here on KeyOf, Dom and CheckSkipped can work out where the text ends. The state
        // belongs to the thread, so reads on different threads do not disturb each other, but one
        // read must not be started inside another on the same thread.
        tDocumentEnd = text.data() + text.size();
        tBrokenSkipped = {};
        // Apart from the parts' parser: a part read from it may still be in use.
        simdjson::dom::parser skippedParser;
        tSkippedParser = &skippedParser;
        auto settings = std::make_unique<GameSettings>();
        // Tells the handler below in which pass the failure came: after a failure in the second
        // pass the scenes must not be read again.
        bool readingScenes = false;
        try {
            od::document document = Take(parser.iterate(text));
            if (Take(document.type()) != od::json_type::object) {
                od::value root = Take(document.get_value());
                WrongType(root, "an object");
            }
            od::object root = Take(document.get_object());
            static constexpr std::string_view required[] = {"stories"};
            unsigned seen = 0;
            ForEachFieldOf(root, [&](std::string_view key, od::value& value) {
                if (!Is(key, "stories")) {
                    // Other members at the top level are left unread; ForEachFieldOf then checks
                    // that they are well formed.
                    return;
                }
                InKey(key, [&] {
                    ForEachField(value, [&](std::string_view storyKey, od::value& story) {
                        InKey(storyKey, [&] {
                            auto record = std::make_unique<StoryGameSettings>();
                            // Set before the settings are read, because ReadStorySettings passes
                            // the id on to the story and its scenes.
                            record->_id = StoryId(storyKey);
                            const std::size_t pendingBefore = pendingScenes.size();
                            try {
                                ReadStorySettings(story, *record);
                            } catch (SchemeError&) {
                                // Its scenes may still hold the problem to report.
                                failedStory = std::move(record);
                                throw;
                            }
                            StoryId id = record->_id;
                            // Asked before the insertion: a record with a repeated id is not going
                            // to be kept, so the scenes noted since pendingBefore would point into
                            // a destroyed record. Dropping them leaves the scenes of earlier
                            // stories for the handler to read.
                            if (settings->_bookData.Contains(id)) {
                                pendingScenes.resize(pendingBefore);  // its scenes go with it
                            }
                            if (!settings->_bookData.Insert(std::move(id), std::move(record))) {
                                throw SchemeError("the story \"" + std::string(storyKey) +
                                                  "\" is given twice");
                            }
                        });
                    });
                });
                seen |= 1;
            });
            // Nothing may follow the document (the walk stands after its end).
            const char* rest = nullptr;
            // After a complete document the location is an error, as no token is left. Success
            // therefore means that something follows the closing brace.
            if (document.current_location().get(rest) == simdjson::SUCCESS) {
                Broken(simdjson::TRAILING_CONTENT);
            }
            RequireKeys(seen, required);
            if (releaseIndex) {
                // Views into the old parser's string buffer end here, as do document and root.
                // What the second pass needs lies in the text itself or was copied into
                // PendingScene.
                parser = od::parser();  // gives its index back before the scenes are made
            }
            readingScenes = true;
            ReadPendingScenes(sceneParser);
            tDocumentEnd = nullptr;
            tSkippedParser = nullptr;
            return settings;
        } catch (SchemeError& e) {
            // A problem in a scene seen before this one stands earlier in the
            // document: that is the one reported.
            SchemeError reported = e;
            // Set aside before the scenes are read, since that reading uses the same variable and
            // may leave a range of its own.
            std::string_view broken = std::exchange(tBrokenSkipped, {});
            if (!readingScenes) {
                try {
                    // Scenes are only noted in the first pass, so a scene with a mistake may stand
                    // before the place that failed. Reading the noted ones now finds it; if they
                    // are all in order, the first problem stands.
                    ReadPendingScenes(sceneParser);
                } catch (SchemeError& earlier) {
                    reported = earlier;
                    broken = std::exchange(tBrokenSkipped, {});
                }
            }
            tDocumentEnd = nullptr;
            tSkippedParser = nullptr;
            if (document) {
                document->Restore();  // the places are found in the whole text
            }
            // The values are read on demand, so a problem may show before a syntax
            // error further on: the first syntax error of the text comes first.
            SyntaxProblem problem = FindSyntaxError(text, SchemeReader::kMaxDepth);
            if (problem.offset != std::string_view::npos) {
                // Inside a value the walk skipped, whose pointer is known too.
                const std::size_t brokenAt = static_cast<std::size_t>(broken.data() - text.data());
                // If the skipped value starts at offset 100 and is 20 bytes long, a syntax error
                // at 110 lies inside and keeps the pointer, while one at 120 lies behind it. In
                // that case the pointer would name the wrong place, so only line and column are
                // given.
                const bool inBroken = !broken.empty() && problem.offset >= brokenAt &&
                                      problem.offset < brokenAt + broken.size();
                SchemeError failure("not valid JSON: " + problem.what,
                                    inBroken ? reported.Pointer() : std::string());
                failure.SetSource(sourceName);
                TextPosition position = PositionOfOffset(text, problem.offset);
                failure.SetLocation(position.line, position.column);
                throw failure;
            }
            // The JSON is well formed, so the problem is one of content, and its line and column
            // are looked up in the text.
            reported.SetSource(sourceName);
            reported.Locate(text);
            throw reported;
        }
    }
};

JsonValue SchemeReader::ToJsonValue(element e) {
    return Engine::FromElement(e);
}

// Writes compact JSON at the end of out, which is not cleared: no blanks, members in document
// order, one recursion for each level of nesting.
void SchemeReader::AppendJson(std::string& out, element e) {
    switch (e.type()) {
        case element_type::NULL_VALUE:
            out += "null";
            return;
        case element_type::BOOL:
            out += e.get_bool().value_unsafe() ? "true" : "false";
            return;
        case element_type::INT64:
        case element_type::UINT64:
        case element_type::DOUBLE: {
            // 32 characters are enough for the longest result: a 64-bit integer needs up to 20,
            // and the shortest form of a double up to 24. That is why the error code of to_chars
            // is not asked for.
            char buffer[32];
            std::to_chars_result written;
            if (e.type() == element_type::INT64) {
                written =
                    std::to_chars(buffer, buffer + sizeof buffer, e.get_int64().value_unsafe());
            } else if (e.type() == element_type::UINT64) {
                written =
                    std::to_chars(buffer, buffer + sizeof buffer, e.get_uint64().value_unsafe());
            } else {
                written =
                    std::to_chars(buffer, buffer + sizeof buffer, e.get_double().value_unsafe());
            }
            std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
            out += text;
            // to_chars writes the double 3.0 as 3, which would be read back as an integer, so it
            // becomes 3.0 again. Text such as 0.5 or 1e+30 already shows that it is a double and
            // stays as it is.
            if (e.type() == element_type::DOUBLE &&
                text.find_first_of(".eEn") == std::string_view::npos) {
                out += ".0";  // stays a double when read back
            }
            return;
        }
        case element_type::STRING:
            Engine::JsonWriter::AppendQuoted(out, e.get_string().value_unsafe());
            return;
        case element_type::ARRAY: {
            out += '[';
            bool first = true;
            array items = e.get_array().value_unsafe();
            for (element item : items) {
                if (!first) {
                    out += ',';
                }
                first = false;
                AppendJson(out, item);
            }
            out += ']';
            return;
        }
        case element_type::OBJECT: {
            out += '{';
            bool first = true;
            object members = e.get_object().value_unsafe();
            for (auto member : members) {
                if (!first) {
                    out += ',';
                }
                first = false;
                Engine::JsonWriter::AppendQuoted(out, member.key);
                out += ':';
                AppendJson(out, member.value);
            }
            out += '}';
            return;
        }
    }
}

namespace {

// A leading byte-order mark is no part of the document (editors write one).
simdjson::padded_string_view WithoutByteOrderMark(const simdjson::padded_string_view& text) {
    // The mark's length, or 0 without one. Size and capacity shrink by the same amount, so the
    // padding behind the text is unchanged: with a mark of 3 bytes, size 103 and capacity 167
    // become 100 and 164, still 64 apart. Offsets and columns in errors count from behind the
    // mark.
    std::size_t skip = text.size() - Engine::StripByteOrderMark(text).size();
    return simdjson::padded_string_view(text.data() + skip, text.size() - skip,
                                        text.capacity() - skip);
}

}  // namespace

// For reading many documents with one Parser: the index is not given back (the last argument is
// false), so the next read can use the same buffers. One Parser must not serve two reads at the
// same time.
std::unique_ptr<GameSettings> SchemeReader::Read(Parser& parser,
                                                 const simdjson::padded_string_view& text,
                                                 const std::string& sourceName,
                                                 const ReadOptions& options) {
    return Impl(options, parser._buffers->parts)
        .Read(parser._buffers->document, parser._buffers->scenes, WithoutByteOrderMark(text),
              sourceName, false);
}

// Reads from a file whose pages are handed back while the scenes are read, which keeps both the
// text and the token index from staying in memory next to the finished records.
std::unique_ptr<GameSettings> SchemeReader::Read(StoryDocumentFile& document,
                                                 const std::string& sourceName,
                                                 const ReadOptions& options) {
    Parser parser;
    Impl reader(options, parser._buffers->parts);
    // Has to be set before Read is called; without it the scenes are read just the same, but no
    // text is released on the way.
    reader.document = &document;
    try {
        return reader.Read(parser._buffers->document, parser._buffers->scenes,
                           WithoutByteOrderMark(document.Text()), sourceName, true);
    } catch (...) {
        // Read's own handler restores the text only for a SchemeError. This covers other failures
        // too, such as running out of memory, so the caller gets the document back whole.
        document.Restore();
        throw;
    }
}

// For a single document already in memory. The parser lives only for this call, so its index is
// given back before the scenes are read.
std::unique_ptr<GameSettings> SchemeReader::Read(const simdjson::padded_string_view& text,
                                                 const std::string& sourceName,
                                                 const ReadOptions& options) {
    Parser parser;
    return Impl(options, parser._buffers->parts)
        .Read(parser._buffers->document, parser._buffers->scenes, WithoutByteOrderMark(text),
              sourceName, true);
}

}  // namespace Stories::Scheme
