/*
 * Turns a Game into a TOML document, turns a document back into planned record changes, and lists
 * the differences between two games, with texts stored in code page 437 shown as UTF-8. DumpGame
 * writes each chosen part through a buffered Output. PlanLoad first tries LoadByTable: it splits
 * the document at '[' lines, parses the pieces on a second thread through PieceReader, and feeds
 * each one to a Loader. If that path is refused, the whole document is parsed and added at once.
 * Loader::Finish then gives either the sorted problems or the change lines with their files and
 * records, and DiffGames builds the same kind of lines with Changes.
 */
#include "text/game_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

// Set before the include so that toml::parse reports a failure in the parse_result the code tests
// (!result, error()) rather than by throwing.
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

#include "common/format.h"
#include "common/record_fields.h"
#include "platform/cp437.h"
#include "platform/signals.h"

namespace text {
namespace {

using common::FieldTable;
using common::FieldType;
using common::RecordField;

// 65536 bytes: Output passes its buffer to the write function once it reaches this size, so a
// large dump goes out in chunks and is never held as one string.
constexpr size_t kFlushAt = 1 << 16;

// ---- texts: stored in code page 437, written as UTF-8 ----

// Bytes below 128 are themselves (the document escapes the control ones);
// the others are the characters the PC shows for them.
std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  // Each input byte gives at least one UTF-8 byte, so the input size is only a lower bound when
  // bytes above 127 are present.
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80)
      out += c;
    else
      platform::AppendUtf8(out, platform::Cp437ToUnicode(byte));
  }
  return out;
}

// The code page 437 bytes of a UTF-8 text (as the parser gives it, so
// well-formed); false with the character that has none.
bool Utf8ToCp437(std::string_view utf8, std::string& bytes, std::string& missing) {
  bytes.clear();
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    // Sequence length comes from the lead byte: below 0x80 one byte, below 0xE0 two, below 0xF0
    // three, otherwise four.
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Keeps the payload bits of the lead byte; for example 0xC3 & 0x1F gives 0x03.
    char32_t cp = length == 1   ? lead
                  : length == 2 ? lead & 0x1F
                  : length == 3 ? lead & 0x0F
                                : lead & 0x07;
    // Each continuation byte adds six bits. For "é" (C3 A9) that is (0x03 << 6) | 0x29 = 0xE9. The
    // bound on the text's size stops a cut-off sequence from reading past the end.
    for (int k = 1; k < length && i + static_cast<size_t>(k) < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<uint8_t>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
    // The character's own UTF-8 bytes, kept so that a character with no code page byte can be
    // named in the problem.
    const std::string_view character = utf8.substr(i, static_cast<size_t>(length));
    i += static_cast<size_t>(length);
    if (cp < 0x80) {
      bytes += static_cast<char>(cp);
      continue;
    }
    // A negative result means code page 437 has no byte for this code point. Conversion stops at
    // the first such character and leaves bytes half built.
    const int byte = platform::UnicodeToCp437(cp);
    if (byte < 0) {
      missing = std::string(character);
      return false;
    }
    bytes += static_cast<char>(byte);
  }
  return true;
}

std::string Quoted(std::string_view bytes) {
  std::ostringstream out;
  // The formatter writes the text as a TOML string with its quotes and escapes.
  // allow_unicode_strings lets characters above ASCII appear as themselves.
  out << toml::toml_formatter{toml::value<std::string>(Cp437ToUtf8(bytes)),
                              toml::format_flags::allow_unicode_strings};
  return out.str();
}

constexpr char kHex[] = "0123456789abcdef";

// Two lowercase digits per byte, high nibble first, inside double quotes: {0x0A, 0xFF} gives
// "0aff". Loader::Field reads it back a pair at a time.
std::string Hex(const uint8_t* bytes, size_t size) {
  std::string text = "\"";
  for (size_t i = 0; i < size; ++i) {
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 15];
  }
  return text + "\"";
}

bool AllZero(const uint8_t* bytes, size_t size) {
  return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; });
}

std::string Number(int64_t value) {
  // 24 characters hold any int64 with its sign, which needs at most 20.
  char text[24];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end);
}

// One value as the document writes it.
std::string ValueText(const uint8_t* record, const RecordField& field, int index = 1) {
  switch (field.type) {
    case FieldType::Text:
      return Quoted(common::TextAt(record, field));
    case FieldType::Bytes:
      return Hex(record + field.offset, field.size);
    case FieldType::Flag: {
      // A byte other than 0 or 1 is kept as the number it is.
      const int64_t value = common::NumberAt(record, field, index);
      return value == 0 ? "false" : value == 1 ? "true" : Number(value);
    }
    default:
      return Number(common::NumberAt(record, field, index));
  }
}

// ---- dump ----

class Output {
 public:
  // write_ is kept as a reference, so the function passed in must outlive the Output. DumpGame's
  // parameter does.
  explicit Output(const std::function<void(std::string_view)>& write) : write_(write) {}
  // Flushing here delivers the tail of the document whenever DumpGame returns, including its early
  // return on a screen read error.
  ~Output() { Flush(); }
  Output& operator<<(std::string_view text) {
    buffer_ += text;
    // A flush happens only after an append, so a chunk can exceed kFlushAt by the length of the
    // last text added.
    if (buffer_.size() >= kFlushAt) Flush();
    return *this;
  }
  void Flush() {
    if (!buffer_.empty()) write_(buffer_);
    buffer_.clear();
  }

 private:
  const std::function<void(std::string_view)>& write_;
  std::string buffer_;
};

// A comment never holds a line end or another control character.
std::string CommentText(std::string_view bytes) {
  std::string clean;
  // Control bytes become '?' before the conversion, so a name put in a '#' comment can never end
  // the line or start a line of its own in the document.
  for (char c : bytes) clean += static_cast<uint8_t>(c) < 0x20 || c == 0x7f ? '?' : c;
  return Cp437ToUtf8(clean);
}

void DumpFields(Output& out, FieldTable table, const uint8_t* record) {
  for (const RecordField& field : table) {
    // An all-zero Bytes field is left out. A load whose table lacks a key keeps the stored value,
    // so leaving it out loses nothing.
    if (field.type == FieldType::Bytes && AllZero(record + field.offset, field.size)) continue;
    out << field.name << " = ";
    if (field.count == 1) {
      out << ValueText(record, field) << "\n";
      continue;
    }
    // A flat array ends with its last value that is not 0: the ones after
    // it read back as 0.
    int last = field.count;
    // Trimming trailing zeros: count 5 with values 3, 0, 7, 0, 0 gives last 3 and writes [3, 0,
    // 7]. An all-zero flat array is written as []. Only flat arrays are trimmed; a grid is always
    // written whole.
    if (field.columns == 0)
      while (last > 0 && common::NumberAt(record, field, last) == 0) --last;
    std::string line = field.columns > 0 ? "[\n  [" : "[";
    for (int index = 1; index <= last; ++index) {
      line += ValueText(record, field, index);
      if (index == last) break;
      // A row closes after every columns values. Count 6 with columns 3 gives "[\n  [a, b, c],\n
      // [d, e, f],\n]\n", which Loader::Field reads back as 2 rows of 3.
      if (field.columns > 0 && index % field.columns == 0)
        line += "],\n  [";
      else
        line += ", ";
    }
    line += field.columns > 0 ? "],\n]\n" : "]\n";
    out << line;
  }
}

// A hot spot on one line, as an inline table.
std::string HotSpotLine(const world::MapScreen& screen, int slot) {
  // The slot's bytes start at HotSpotOffset(slot). Each slot is written as a dotted key inside the
  // screen's table, which Loader::Screens takes through its hotSpots extra key.
  const uint8_t* spot = screen.data() + world::MapScreen::HotSpotOffset(slot);
  std::string line = "hotSpots." + Number(slot) + " = { ";
  bool first = true;
  for (const RecordField& field : world::kHotSpotFields) {
    if (field.type == FieldType::Bytes && AllZero(spot + field.offset, field.size)) continue;
    if (!first) line += ", ";
    first = false;
    line += std::string(field.name) + " = " + ValueText(spot, field);
  }
  return line + " }\n";
}

// A hot spot with nothing the document would show: every value 0 or empty
// (bytes past a text's length are not shown, and a slot holding only those
// is left out as a blank one is).
bool HotSpotIsBlank(const world::MapScreen& screen, int slot) {
  // An all-zero hot spot, used to get the document text of each field's zero value.
  static constexpr std::array<uint8_t, world::kHotSpotSize> kBlank{};
  const uint8_t* spot = screen.data() + world::MapScreen::HotSpotOffset(slot);
  // Quick path: a slot of all zero bytes is blank without formatting anything.
  if (AllZero(spot, world::kHotSpotSize)) return true;
  // Comparison is done on document text. Bytes fields compare as hex, so any non-zero byte in them
  // keeps the slot shown.
  return std::all_of(std::begin(world::kHotSpotFields), std::end(world::kHotSpotFields),
                     [&](const RecordField& field) {
                       return ValueText(spot, field) == ValueText(kBlank.data(), field);
                     });
}

// ---- the changes between two records ----

class Changes {
 public:
  // lines_ refers to the caller's vector; each difference is appended to it as a line in Add's
  // format.
  explicit Changes(std::vector<std::string>& lines) : lines_(lines) {}

  // Every value of table that differs from before to after.
  void Record(const std::string& prefix, FieldTable table, const uint8_t* before,
              const uint8_t* after) {
    for (const RecordField& field : table) {
      // Texts are compared as TextAt reads them, so bytes past a text's length never count as a
      // change. A changed text gives one line with both values quoted.
      if (field.type == FieldType::Text) {
        const std::string was = common::TextAt(before, field);
        const std::string is = common::TextAt(after, field);
        if (was != is) Add(prefix + "." + std::string(field.name), Quoted(was), Quoted(is));
        continue;
      }
      // Every other field is compared element by element through SameValue. Only array fields get
      // an [index], so a line reads like items[4].<field>[2]: 0 -> 5.
      for (int index = 1; index <= field.count; ++index) {
        if (common::SameValue(before, after, field, index)) continue;
        std::string name = prefix + "." + std::string(field.name);
        if (field.count > 1) name += "[" + Number(index) + "]";
        Add(name, ValueText(before, field, index), ValueText(after, field, index));
      }
    }
  }

  void Screen(const std::string& prefix, const world::MapScreen& before,
              const world::MapScreen& after) {
    // Uses the same order as DumpGame: the first screen field, then the hot spots by slot, then
    // the remaining fields. Change lines therefore follow the document's order.
    Record(prefix, std::span(world::kMapScreenFields).first(1), before.data(), after.data());
    for (int slot = 1; slot <= world::kHotSpotCount; ++slot) {
      const size_t at = world::MapScreen::HotSpotOffset(slot);
      Record(prefix + ".hotSpots[" + Number(slot) + "]", world::kHotSpotFields, before.data() + at,
             after.data() + at);
    }
    Record(prefix, std::span(world::kMapScreenFields).subspan(1), before.data(), after.data());
  }

  void Nodes(const std::string& prefix, const std::array<std::string, nodes::kNodeLines>& before,
             const std::array<std::string, nodes::kNodeLines>& after) {
    // Node lines are compared as whole strings, one change line per differing line, named by
    // kNodeLineNames.
    for (size_t k = 0; k < before.size(); ++k)
      if (before[k] != after[k])
        Add(prefix + "." + std::string(nodes::kNodeLineNames[k]), Quoted(before[k]),
            Quoted(after[k]));
  }

  void Add(const std::string& name, const std::string& before, const std::string& after) {
    // Every change and difference line has the form "name: before -> after", with "none" for a
    // side that is not there.
    lines_.push_back(name + ": " + before + " -> " + after);
  }

 private:
  std::vector<std::string>& lines_;
};

std::string Indexed(std::string_view part, int64_t n) {
  // Gives names like players[3], used for both change lines and problem messages.
  return std::string(part) + "[" + Number(n) + "]";
}

// ---- load ----

struct Problem {
  // The document's line number, with the piece's offset already added by Fault.
  uint32_t line;
  uint32_t column;
  std::string text;
};

// Names a node's type for problem messages. Every type other than the six listed is named as a
// date or time.
const char* TypeName(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string:
      return "a string";
    case toml::node_type::integer:
      return "a whole number";
    case toml::node_type::floating_point:
      return "a number with a fraction";
    case toml::node_type::boolean:
      return "true or false";
    case toml::node_type::array:
      return "an array";
    case toml::node_type::table:
      return "a table";
    default:
      return "a date or time";
  }
}

class Loader {
 public:
  // Holds references to source, current and plan, so all three must outlive the Loader. Pending
  // changes start as copies of current's records. Add may be called once per piece, and Finish is
  // called once at the end.
  Loader(const std::string& source, const Game& current, LoadPlan& plan)
      : source_(source), current_(current), plan_(plan) {}

  // The parts in root: a document, or a piece of one whose first line is
  // line firstLine of the document. A part named in several pieces is
  // faulted once, as one document names it once.
  void Add(toml::table& root, uint32_t firstLine = 1) {
    lineOffset_ = firstLine - 1;
    for (auto&& [key, node] : root) {
      // first is true only the first time a part name appears across all pieces. Unknown names,
      // non-tables and missing files are each faulted just once.
      const bool first = partsSeen_.insert(std::string(key.str())).second;
      const unsigned part = PartOf(key.str());
      if (part == 0) {
        if (first)
          Fault(key.source(), "no part '" + std::string(key.str()) +
                                  "' (settings, nodes, items, players, world or screens)");
        continue;
      }
      toml::table* table = node.as_table();
      if (table == nullptr) {
        if (first)
          Fault(node.source(),
                std::string(key.str()) + ": a table is wanted, not " + TypeName(node));
        continue;
      }
      // Nodes takes no first flag because it checks its file per node number, not per part.
      switch (part) {
        case kSettings:
          Settings(key, *table, first);
          break;
        case kNodes:
          Nodes(*table);
          break;
        case kItems:
          Items(key, *table, first);
          break;
        case kPlayers:
          Players(key, *table, first);
          break;
        case kWorld:
          World(key, *table, first);
          break;
        case kScreens:
          Screens(key, *table, first);
          break;
      }
    }
  }

  void Fault(const toml::source_region& where, std::string text) {
    // Only the line needs an offset: a piece always begins at the start of a line, so columns
    // match the document.
    problems_.push_back({where.begin.line + lineOffset_, where.begin.column, std::move(text)});
  }

 private:
  // Whether file is there; a missing one is faulted at the part's first key.
  bool FileThere(const toml::key& key, bool there, std::string_view file, bool first) {
    // Problems about a missing file point at the part's key.
    if (!there && first)
      Fault(key.source(),
            std::string(key.str()) + ": " + std::string(file) + " is not in the data directory");
    return there;
  }

  // The record number a key names, 1..last (or any 16-bit number for nodes);
  // nullopt after a problem.
  std::optional<int> RecordNumber(const toml::key& key, std::string_view part, int first, int last,
                                  std::string_view what) {
    const std::string text(key.str());
    int n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // Besides parse errors and the range, Number(n) != text refuses any spelling other than the
    // plain one: "07" parses to 7 but Number(7) is "7". Each record therefore has exactly one key.
    if (ec != std::errc() || end != text.data() + text.size() || Number(n) != text || n < first ||
        n > last) {
      Fault(key.source(), std::string(part) + ": no " + std::string(what) + " '" + text + "' (" +
                              Number(first) + " to " + Number(last) + ")");
      return std::nullopt;
    }
    return n;
  }

  toml::table* RecordTable(toml::node& node, const std::string& name) {
    toml::table* table = node.as_table();
    // Faults and returns null for a non-table; callers skip that record.
    if (table == nullptr) Fault(node.source(), name + ": a table is wanted, not " + TypeName(node));
    return table;
  }

  // An integer for field, within its stored type; nullopt after a problem.
  // The name of value element of an array field (0: the field itself),
  // made only for a problem.
  static std::string Named(const std::string& name, int element) {
    return element == 0 ? name : name + "[" + Number(element) + "]";
  }

  // Only a TOML integer is taken, so 3.0 is refused. The limits come from the field's stored type
  // through FieldMinimum and FieldMaximum.
  std::optional<int64_t> Integer(const toml::node& node, const RecordField& field,
                                 const std::string& name, int element) {
    const auto* value = node.as_integer();
    if (value == nullptr) {
      Fault(node.source(),
            Named(name, element) + ": a whole number is wanted, not " + TypeName(node));
      return std::nullopt;
    }
    const int64_t v = value->get();
    const int64_t low = common::FieldMinimum(field.type), high = common::FieldMaximum(field.type);
    if (v < low || v > high) {
      Fault(node.source(), Named(name, element) + ": " + Number(v) + " does not fit the field (" +
                               Number(low) + " to " + Number(high) + ")");
      return std::nullopt;
    }
    return v;
  }

  // A text in the document as the field will store it; nullopt after a problem.
  std::optional<std::string> Text(const toml::node& node, size_t capacity,
                                  const std::string& name) {
    // Checks run in this order: the type, then code page 437, then the length. The length counts
    // code page bytes, one per character, not UTF-8 bytes.
    const auto* value = node.as_string();
    if (value == nullptr) {
      Fault(node.source(), name + ": a string is wanted, not " + TypeName(node));
      return std::nullopt;
    }
    std::string bytes, missing;
    if (!Utf8ToCp437(value->get(), bytes, missing)) {
      Fault(node.source(), name + ": '" + missing + "' is no character of code page 437");
      return std::nullopt;
    }
    if (bytes.size() > capacity) {
      Fault(node.source(), name + ": " + Number(static_cast<int64_t>(bytes.size())) +
                               " characters, the field holds " +
                               Number(static_cast<int64_t>(capacity)));
      return std::nullopt;
    }
    return bytes;
  }

  // Value index of field; element is index in an array field, 0 otherwise.
  void Value(const toml::node& node, const RecordField& field, int index, uint8_t* record,
             const std::string& name, int element) {
    // A flag takes either true/false or a whole number. The number is checked against the flag's
    // stored range by Integer.
    if (field.type == FieldType::Flag) {
      if (const auto* flag = node.as_boolean()) {
        // A flag that is already so stays as it is stored.
        if ((common::NumberAt(record, field, index) != 0) != flag->get())
          common::SetNumberAt(record, field, index, flag->get() ? 1 : 0);
        return;
      }
      // Anything other than a boolean or an integer is faulted here, so that the message asks for
      // true or false.
      if (!node.is_integer()) {
        Fault(node.source(),
              Named(name, element) + ": true or false is wanted, not " + TypeName(node));
        return;
      }
    }
    if (auto v = Integer(node, field, name, element)) common::SetNumberAt(record, field, index, *v);
  }

  void Field(const toml::node& node, const RecordField& field, uint8_t* record,
             const std::string& name) {
    switch (field.type) {
      case FieldType::Text:
        if (auto text = Text(node, field.size, name)) {
          // An equal text is not written back, so the record's bytes stay exactly as stored.
          if (common::TextAt(record, field) != *text) common::SetTextAt(record, field, *text);
        }
        return;
      case FieldType::Bytes: {
        const auto* value = node.as_string();
        const std::string* hex = value ? &value->get() : nullptr;
        // A Bytes field needs exactly two hex digits per byte. isxdigit accepts both letter cases.
        const bool good = hex != nullptr && hex->size() == 2 * field.size &&
                          std::all_of(hex->begin(), hex->end(), [](char c) {
                            return std::isxdigit(static_cast<unsigned char>(c));
                          });
        if (!good) {
          Fault(node.source(), name + ": a string of " +
                                   Number(static_cast<int64_t>(2 * field.size)) +
                                   " hexadecimal digits is wanted");
          return;
        }
        // Each pair is already known to be two hex digits. Byte i comes from characters 2i and
        // 2i+1.
        for (size_t i = 0; i < field.size; ++i)
          record[field.offset + i] =
              static_cast<uint8_t>(std::stoi(hex->substr(2 * i, 2), nullptr, 16));
        return;
      }
      default:
        break;
    }
    if (field.count == 1) {
      Value(node, field, 1, record, name, 0);
      return;
    }
    // An array: flat, or rows of field.columns values.
    const auto* array = node.as_array();
    // For a grid, count 6 with columns 3 gives 2 rows of 3. A flat array is treated as one row of
    // count values.
    const int rows = field.columns > 0 ? field.count / field.columns : 1;
    const int perRow = field.columns > 0 ? field.columns : field.count;
    // A flat array may stop early: the values after its last one are 0.
    if (field.columns == 0) {
      // A flat array may be shorter than count but never longer, matching DumpFields, which trims
      // trailing zeros.
      if (array == nullptr || static_cast<int>(array->size()) > field.count) {
        Fault(node.source(),
              name + ": an array of at most " + Number(field.count) + " values is wanted");
        return;
      }
      // Elements past the array's end are set to 0, so a trimmed dump loads back to the same
      // values.
      for (int index = 1; index <= field.count; ++index) {
        if (index <= static_cast<int>(array->size()))
          Value((*array)[static_cast<size_t>(index - 1)], field, index, record, name, index);
        else
          common::SetNumberAt(record, field, index, 0);
      }
      return;
    }
    // A grid must have exactly rows rows. A wrong count faults the whole field and changes nothing
    // in it.
    if (array == nullptr || static_cast<int>(array->size()) != rows) {
      Fault(node.source(), name + ": an array of " + Number(rows) + " rows of " + Number(perRow) +
                               " values is wanted");
      return;
    }
    for (int row = 0; row < rows; ++row) {
      const toml::array* values = array;
      if (field.columns > 0) {
        values = (*array)[static_cast<size_t>(row)].as_array();
        // A row of the wrong width is faulted and skipped, while the other rows are still read.
        if (values == nullptr || static_cast<int>(values->size()) != perRow) {
          Fault((*array)[static_cast<size_t>(row)].source(),
                name + ": row " + Number(row + 1) + " wants " + Number(perRow) + " values");
          continue;
        }
      }
      for (int column = 0; column < perRow; ++column) {
        // Element number counting from 1: with perRow 3, row 1 column 0 is element 4.
        const int index = row * perRow + column + 1;
        Value((*values)[static_cast<size_t>(column)], field, index, record, name, index);
      }
    }
  }

  using ExtraKey = std::function<bool(const toml::key&, toml::node&)>;

  // Each key is matched to a field by name. A key that no field has is offered to extra, which
  // returns true when it handled the key. Fields with no key keep their stored values.
  void Fields(toml::table& table, FieldTable fields, uint8_t* record, const std::string& prefix,
              const ExtraKey& extra = nullptr) {
    for (auto&& [key, node] : table) {
      const auto found =
          std::find_if(fields.begin(), fields.end(),
                       [name = key.str()](const RecordField& f) { return f.name == name; });
      if (found == fields.end()) {
        if (extra && extra(key, node)) continue;
        Fault(key.source(), prefix + ": no field '" + std::string(key.str()) + "'");
        continue;
      }
      Field(node, *found, record, prefix + "." + std::string(key.str()));
    }
  }

  void Settings(const toml::key& key, toml::table& table, bool first) {
    if (!FileThere(key, current_.settings.has_value(), "GAME.DAT", first)) return;
    // Made once, so several settings tables across pieces build on the same after record.
    if (!settings_)
      settings_ = RecordChange<game::GameSettings>{0, *current_.settings, *current_.settings};
    Fields(table, game::kGameSettingsFields, settings_->after.data(), "settings");
  }

  void Nodes(toml::table& table) {
    // Each node's change starts from the current file's lines. nodes_ keeps one change per number,
    // so a later entry for a number replaces an earlier one.
    for (auto&& [key, node] : table) {
      auto n = RecordNumber(key, "nodes", INT16_MIN, INT16_MAX, "node");
      if (!n) continue;
      const std::string name = Indexed("nodes", *n);
      toml::table* lines = RecordTable(node, name);
      if (lines == nullptr) continue;
      const auto file = std::find_if(current_.nodes.begin(), current_.nodes.end(),
                                     [&](const NodeFile& f) { return f.number == *n; });
      if (file == current_.nodes.end()) {
        Fault(key.source(), name + ": NODE" + Number(*n) + ".DAT is not in the data directory");
        continue;
      }
      NodeChange change{file->number, file->fileName, file->lines, file->lines};
      for (auto&& [lineKey, value] : *lines) {
        const auto at =
            std::find(nodes::kNodeLineNames.begin(), nodes::kNodeLineNames.end(), lineKey.str());
        if (at == nodes::kNodeLineNames.end()) {
          Fault(lineKey.source(), name + ": no line '" + std::string(lineKey.str()) + "'");
          continue;
        }
        const std::string lineName = name + "." + std::string(lineKey.str());
        auto text = Text(value, nodes::kNodeLineLength, lineName);
        if (!text) continue;
        // A node line with a carriage return, line feed or Ctrl-Z is refused.
        if (text->find_first_of("\r\n\x1a") != std::string::npos) {
          Fault(value.source(), lineName + ": a line holds no line end or Ctrl-Z");
          continue;
        }
        // The position in kNodeLineNames is also the index into the node's lines.
        change.after[static_cast<size_t>(at - nodes::kNodeLineNames.begin())] = *text;
      }
      nodes_[*n] = std::move(change);
    }
  }

  void Items(const toml::key& key, toml::table& table, bool first) {
    if (!FileThere(key, current_.items.has_value(), "ITEMS.DAT", first)) return;
    // The whole item table is one record. Item k's fields start at (k - 1) * kItemDefSize, so item
    // 3 starts at 2 * kItemDefSize.
    if (!items_) items_ = RecordChange<items::ItemTable>{0, *current_.items, *current_.items};
    for (auto&& [itemKey, node] : table) {
      auto k = RecordNumber(itemKey, "items", 1, items::MaxItems, "item");
      if (!k) continue;
      const std::string name = Indexed("items", *k);
      if (toml::table* fields = RecordTable(node, name))
        Fields(*fields, items::kItemDefFields,
               items_->after.data() + static_cast<size_t>(*k - 1) * items::kItemDefSize, name);
    }
  }

  void Players(const toml::key& key, toml::table& table, bool first) {
    if (!FileThere(key, current_.hasPlayers, "TRADER.DAT", first)) return;
    const int count = static_cast<int>(current_.players.size());
    for (auto&& [playerKey, node] : table) {
      // With no accounts there is no valid number, so every key is faulted.
      if (count == 0) {
        Fault(playerKey.source(), "players: TRADER.DAT holds no account");
        continue;
      }
      auto n = RecordNumber(playerKey, "players", 1, count, "account");
      if (!n) continue;
      const std::string name = Indexed("players", *n);
      toml::table* fields = RecordTable(node, name);
      if (fields == nullptr) continue;
      const players::PlayerRecord& before = current_.players[static_cast<size_t>(*n - 1)];
      RecordChange<players::PlayerRecord> change{*n, before, before};
      Fields(*fields, players::kPlayerRecordFields, change.after.data(), name);
      // Each account is kept as its own change, and only when something in it differs.
      if (change.after != change.before) players_[*n] = std::move(change);
    }
  }

  void World(const toml::key& key, toml::table& table, bool first) {
    if (!FileThere(key, current_.world.has_value(), "WORLD.DAT", first)) return;
    if (!world_) world_ = RecordChange<world::WorldRecord>{0, *current_.world, *current_.world};
    Fields(table, world::kWorldRecordFields, world_->after.data(), "world");
  }

  // The record count comes from MAP.DAT's screen count. Each named screen is read from the file,
  // and a read error is reported at that screen's key.
  void Screens(const toml::key& key, toml::table& table, bool first) {
    if (!FileThere(key, current_.hasScreens, "MAP.DAT", first)) return;
    const int count = static_cast<int>(current_.screenCount);
    for (auto&& [screenKey, node] : table) {
      if (count == 0) {
        Fault(screenKey.source(), "screens: MAP.DAT holds no screen");
        continue;
      }
      auto n = RecordNumber(screenKey, "screens", 1, count, "screen");
      if (!n) continue;
      const std::string name = Indexed("screens", *n);
      toml::table* fields = RecordTable(node, name);
      if (fields == nullptr) continue;
      RecordChange<world::MapScreen> change{*n, {}, {}};
      if (std::string error = current_.readScreen(*n, change.before); !error.empty()) {
        Fault(screenKey.source(), error);
        continue;
      }
      change.after = change.before;
      uint8_t* record = change.after.data();
      // Handles the hotSpots key the screen fields lack: each slot number 1..kHotSpotCount names a
      // table of hot spot fields, written at that slot's offset. Captures by reference stay valid
      // because the lambda only runs inside the Fields call below.
      const ExtraKey hotSpots = [&](const toml::key& extraKey, toml::node& value) {
        if (extraKey.str() != "hotSpots") return false;
        toml::table* slots = RecordTable(value, name + ".hotSpots");
        if (slots == nullptr) return true;
        for (auto&& [slotKey, spot] : *slots) {
          auto slot =
              RecordNumber(slotKey, name + ".hotSpots", 1, world::kHotSpotCount, "hot spot");
          if (!slot) continue;
          const std::string spotName = name + ".hotSpots[" + Number(*slot) + "]";
          if (toml::table* spotFields = RecordTable(spot, spotName))
            Fields(*spotFields, world::kHotSpotFields,
                   record + world::MapScreen::HotSpotOffset(*slot), spotName);
        }
        return true;
      };
      Fields(*fields, world::kMapScreenFields, record, name, hotSpots);
      // Unchanged screens are dropped, so screens_ holds only real changes.
      if (change.after != change.before) screens_[*n] = std::move(change);
    }
  }

  // The problems in document order, or the changes in file order.
 public:
  void Finish() {
    // The stable sort keeps problems at the same position in the order they were found.
    std::stable_sort(problems_.begin(), problems_.end(), [](const Problem& a, const Problem& b) {
      return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    for (const Problem& p : problems_)
      plan_.problems.push_back(source_ + ":" + Number(p.line) + ":" + Number(p.column) + ": " +
                               p.text);
    // Any problem means nothing at all is planned: no change lines and no records.
    if (!plan_.problems.empty()) return;
    Changes changes(plan_.changes);
    // Each line found since the last call changes file.
    auto changing = [this](const std::string& file) {
      // changeFiles grows to match changes, so changeFiles[i] names the file of changes[i]. For
      // example, three settings lines followed by two lines of one node give GAME.DAT three times,
      // then that node's file name twice.
      plan_.changeFiles.resize(plan_.changes.size(), file);
    };
    if (settings_ && settings_->after != settings_->before) {
      changes.Record("settings", game::kGameSettingsFields, settings_->before.data(),
                     settings_->after.data());
      changing("GAME.DAT");
      plan_.settings = std::move(settings_);
    }
    // The maps are ordered by number, so nodes, players and screens are planned in ascending
    // order.
    for (auto& [n, change] : nodes_) {
      if (change.after == change.before) continue;
      changes.Nodes(Indexed("nodes", n), change.before, change.after);
      changing(change.fileName);
      plan_.nodes.push_back(std::move(change));
    }
    if (items_ && items_->after != items_->before) {
      // Every item is compared, but only the differing fields add lines.
      for (int k = 1; k <= items::MaxItems; ++k) {
        const size_t at = static_cast<size_t>(k - 1) * items::kItemDefSize;
        changes.Record(Indexed("items", k), items::kItemDefFields, items_->before.data() + at,
                       items_->after.data() + at);
      }
      changing("ITEMS.DAT");
      plan_.items = std::move(items_);
    }
    for (auto& [n, change] : players_) {
      if (change.after == change.before) continue;
      changes.Record(Indexed("players", n), players::kPlayerRecordFields, change.before.data(),
                     change.after.data());
      changing("TRADER.DAT");
      plan_.players.push_back(std::move(change));
    }
    if (world_ && world_->after != world_->before) {
      changes.Record("world", world::kWorldRecordFields, world_->before.data(),
                     world_->after.data());
      changing("WORLD.DAT");
      plan_.world = std::move(world_);
    }
    for (auto& [n, change] : screens_) {
      changes.Screen(Indexed("screens", n), change.before, change.after);
      changing("MAP.DAT");
      plan_.screens.push_back(std::move(change));
    }
  }

 private:
  // Prefix of every problem message, as source:line:column.
  const std::string& source_;
  const Game& current_;
  LoadPlan& plan_;
  // Gathered across every Add call and sorted only in Finish.
  std::vector<Problem> problems_;
  uint32_t lineOffset_ = 0;
  // Part names seen so far, across pieces, for the first flag in Add.
  std::set<std::string> partsSeen_;
  std::optional<RecordChange<game::GameSettings>> settings_;
  std::map<int, NodeChange> nodes_;
  std::optional<RecordChange<items::ItemTable>> items_;
  std::map<int, RecordChange<players::PlayerRecord>> players_;
  std::optional<RecordChange<world::WorldRecord>> world_;
  std::map<int, RecordChange<world::MapScreen>> screens_;
};

}  // namespace

// parts is a mask of Part bits. Each chosen part is written as a comment naming its file, then its
// tables, or as a "# no" comment when the file is missing. Returns the screen read error if there
// is one, otherwise "".
std::string DumpGame(const Game& game, unsigned parts,
                     const std::function<void(std::string_view)>& write) {
  Output out(write);
  out << "# The game as text: change a value and load the document with k2cfg --load.\n";
  if (parts & kSettings) {
    if (game.settings) {
      out << "\n# GAME.DAT\n[settings]\n";
      DumpFields(out, game::kGameSettingsFields, game.settings->data());
    } else {
      out << "\n# no GAME.DAT\n";
    }
  }
  if (parts & kNodes) {
    for (const NodeFile& node : game.nodes) {
      out << "\n# node " << Number(node.number) << " (" << CommentText(node.fileName)
          << ")\n[nodes." << Number(node.number) << "]\n";
      // Every node line is written, even an empty one, unlike record fields.
      for (size_t k = 0; k < node.lines.size(); ++k)
        out << nodes::kNodeLineNames[k] << " = " << Quoted(node.lines[k]) << "\n";
    }
  }
  if (parts & kItems) {
    if (game.items) {
      out << "\n# ITEMS.DAT\n";
      for (int k = 1; k <= items::MaxItems; ++k) {
        const uint8_t* item = game.items->data() + static_cast<size_t>(k - 1) * items::kItemDefSize;
        // The item's first field is shown as its name in the comment.
        out << "\n# item " << Number(k) << ": "
            << CommentText(common::TextAt(item, items::kItemDefFields[0])) << "\n[items."
            << Number(k) << "]\n";
        DumpFields(out, items::kItemDefFields, item);
      }
    } else {
      out << "\n# no ITEMS.DAT\n";
    }
  }
  if (parts & kPlayers) {
    if (game.hasPlayers) {
      out << "\n# TRADER.DAT\n";
      for (size_t i = 0; i < game.players.size(); ++i) {
        const players::PlayerRecord& player = game.players[i];
        out << "\n# player " << Number(static_cast<int64_t>(i + 1)) << ": "
            << CommentText(player.handle()) << "\n[players." << Number(static_cast<int64_t>(i + 1))
            << "]\n";
        DumpFields(out, players::kPlayerRecordFields, player.data());
      }
    } else {
      out << "\n# no TRADER.DAT\n";
    }
  }
  if (parts & kWorld) {
    if (game.world) {
      out << "\n# WORLD.DAT: blocks by row, 80 to a row\n[world]\n";
      DumpFields(out, world::kWorldRecordFields, game.world->data());
    } else {
      out << "\n# no WORLD.DAT\n";
    }
  }
  if (parts & kScreens) {
    if (game.hasScreens) {
      out << "\n# MAP.DAT (the cells of a screen are its art: k2cfg --export-ansi)\n";
      world::MapScreen screen;
      // One screen buffer is reused for every screen. On a read error the text written so far
      // still reaches write, through Output's destructor.
      for (int n = 1; n <= game.screenCount; ++n) {
        if (std::string error = game.readScreen(n, screen); !error.empty()) return error;
        out << "\n# screen " << Number(n) << ": " << CommentText(screen.screenName())
            << "\n[screens." << Number(n) << "]\n";
        DumpFields(out, std::span(world::kMapScreenFields).first(1), screen.data());
        // Blank slots are left out. Loading keeps stored values for keys that are missing, so
        // nothing is lost.
        for (int slot = 1; slot <= world::kHotSpotCount; ++slot)
          if (!HotSpotIsBlank(screen, slot)) out << HotSpotLine(screen, slot);
        DumpFields(out, std::span(world::kMapScreenFields).subspan(1), screen.data());
      }
    } else {
      out << "\n# no MAP.DAT\n";
    }
  }
  return "";
}

namespace {

// The table a piece's header names: the keys on the piece's first line, as
// the header line holds nothing else; nullopt for an array of tables.
std::optional<std::vector<std::string>> HeaderPath(const toml::table& root) {
  std::vector<std::string> path;
  const toml::table* table = &root;
  for (;;) {
    const toml::node* next = nullptr;
    for (auto&& [key, node] : *table) {
      if (key.source().begin.line == 1) {
        path.emplace_back(key.str());
        next = &node;
        break;
      }
    }
    if (next == nullptr) break;
    table = next->as_table();
    if (table == nullptr) return std::nullopt;
  }
  if (path.empty()) return std::nullopt;
  return path;
}

bool Within(const std::vector<std::string>& longer, const std::vector<std::string>& shorter) {
  // True only for a strict prefix: {screens, 3} is within {screens}, but {screens} is not within
  // itself.
  return longer.size() > shorter.size() &&
         std::equal(shorter.begin(), shorter.end(), longer.begin());
}

// A table of a document and the lines before the next one: from a line
// opening with '[' (indented ones, such as the rows of an array, stay inside
// their piece) to the next such line. The first piece holds what comes
// before the first table.
struct Piece {
  std::string_view text;
  uint32_t line;  // of the document, where the piece starts
};

std::vector<Piece> Pieces(std::string_view document) {
  std::vector<Piece> pieces;
  size_t start = 0;
  uint32_t line = 1, startLine = 1;
  for (size_t at = 0; at < document.size(); ++line) {
    if (document[at] == '[' && at > start) {
      pieces.push_back({document.substr(start, at - start), startLine});
      start = at;
      startLine = line;
    }
    // at moves to the start of the next line. line counts each line as the loop advances.
    at = document.find('\n', at);
    if (at == std::string_view::npos) break;
    ++at;
  }
  pieces.push_back({document.substr(start), startLine});
  return pieces;
}

// The parser's reading of each piece, in order, made on a second thread a
// batch of pieces ahead of the one taking them. nullopt for a piece the
// parser could not finish (out of memory): the caller reads the whole
// document then, where the failure comes back to it. A batch goes back to
// the thread that made it to be freed, so that each thread frees what it
// allocated.
class PieceReader {
 public:
  using Reading = std::optional<toml::parse_result>;

  // thread_ is declared last, so every other member is built before Run can touch it.
  explicit PieceReader(const std::vector<Piece>& pieces)
      : pieces_(pieces), thread_(platform::StartThreadWithoutSignals([this] { Run(); })) {}
  // stop_ wakes a producer waiting for room. A producer in the middle of parsing finishes its
  // batch, sees stop_ at the next wait, and returns, so join always ends.
  ~PieceReader() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  PieceReader(const PieceReader&) = delete;
  PieceReader& operator=(const PieceReader&) = delete;

  // The next piece's reading; call once for each piece.
  Reading& Next() {
    // current_ and taken_ are used only by the calling thread and need no lock. A finished batch
    // is handed to spent_ for the producer to free. The notify tells the producer a slot in ready_
    // is free.
    if (taken_ == current_.size()) {
      std::unique_lock lock(mutex_);
      if (!current_.empty()) spent_.push_back(std::move(current_));
      changed_.wait(lock, [this] { return !ready_.empty(); });
      current_ = std::move(ready_.front());
      ready_.pop_front();
      taken_ = 0;
      lock.unlock();
      changed_.notify_all();
    }
    return current_[taken_++];
  }

 private:
  // Up to kBatchesAhead batches of kBatch, that is 1024 parsed pieces, wait in ready_ besides the
  // batch being taken.
  static constexpr size_t kBatch = 256;
  static constexpr size_t kBatchesAhead = 4;

  void Run() {
    for (size_t first = 0; first < pieces_.size(); first += kBatch) {
      std::vector<std::vector<Reading>> spent;
      {
        std::unique_lock lock(mutex_);
        // Waits until there is room or the reader is being destroyed. Spent batches are taken
        // under the lock and freed after it, so the consumer is not held up by freeing.
        changed_.wait(lock, [this] { return stop_ || ready_.size() < kBatchesAhead; });
        if (stop_) return;
        spent.swap(spent_);
      }
      spent.clear();
      std::vector<Reading> batch;
      batch.reserve(kBatch);
      for (size_t i = first; i < std::min(first + kBatch, pieces_.size()); ++i) {
        try {
          batch.emplace_back(toml::parse(pieces_[i].text));
        } catch (const std::exception&) {
          batch.emplace_back();
        }
      }
      {
        std::lock_guard lock(mutex_);
        ready_.push_back(std::move(batch));
      }
      changed_.notify_all();
    }
  }

  // Refers to the caller's vector. In LoadByTable, pieces is declared before reader, so it
  // outlives the thread.
  const std::vector<Piece>& pieces_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Parsed batches in piece order, waiting for Next.
  std::deque<std::vector<Reading>> ready_;
  // Batches Next is done with, waiting to be freed on the producer thread.
  std::vector<std::vector<Reading>> spent_;
  bool stop_ = false;
  std::vector<Reading> current_;  // the batch being taken
  size_t taken_ = 0;
  std::thread thread_;  // last: it starts once the rest is made
};

// Reads document a table at a time, so that only a few records' nodes are
// in memory at once and the parser works beside the loader. That reads as
// the whole document does when every piece reads, the first piece holds no
// key, and no header names a table within (or the same as) another's. A '['
// line inside a multi-line string or array leaves the piece before it
// unfinished, so it cannot pass. False when any of this does not hold, and
// the whole document must be read instead.
bool LoadByTable(std::string_view document, Loader& loader) {
  const std::vector<Piece> pieces = Pieces(document);
  std::optional<PieceReader> reader;
  try {
    // Starting the thread can throw std::system_error. The whole-document path needs no thread.
    reader.emplace(pieces);
  } catch (const std::system_error&) {
    return false;  // no second thread to be had
  }
  std::set<std::vector<std::string>> headers;
  for (const Piece& piece : pieces) {
    PieceReader::Reading& result = reader->Next();
    // A piece the parser could not read sends the caller to the whole document, whose parse
    // reports the error at document positions.
    if (!result || !*result) return false;
    if (piece.text.empty() || piece.text[0] != '[') {
      // The text before the first header may hold comments and blank lines, but no key.
      if (!result->table().empty()) return false;
      continue;
    }
    auto path = HeaderPath(result->table());
    if (!path) return false;
    // headers is ordered and never holds a pair where one lies within the other. So a new header
    // that repeats, contains or lies within another has that one as its direct neighbour, and
    // checking the two neighbours is enough. For example, [screens] followed by [screens.3] is
    // refused.
    const auto [it, added] = headers.insert(std::move(*path));
    if (!added || (it != headers.begin() && Within(*it, *std::prev(it))) ||
        (std::next(it) != headers.end() && Within(*std::next(it), *it)))
      return false;
    // piece.line lets problems in this piece carry document line numbers.
    loader.Add(result->table(), piece.line);
  }
  return true;
}

}  // namespace

LoadPlan PlanLoad(std::string_view document, const std::string& source, const Game& current) {
  {
    // This plan and loader live only in this block, so problems and changes from a refused
    // piecewise pass are thrown away before the whole document is read.
    LoadPlan plan;
    Loader loader(source, current, plan);
    if (LoadByTable(document, loader)) {
      loader.Finish();
      return plan;
    }
  }
  LoadPlan plan;
  // No source path for the parser: every node would hold a counted copy of
  // it, and the messages name the file themselves.
  toml::parse_result result = toml::parse(document);
  // A parse error gives the plan's only problem, and no loader runs.
  if (!result) {
    const toml::parse_error& error = result.error();
    plan.problems.push_back(source + ":" + Number(error.source().begin.line) + ":" +
                            Number(error.source().begin.column) + ": " +
                            std::string(error.description()));
    return plan;
  }
  Loader loader(source, current, plan);
  loader.Add(result.table());
  loader.Finish();
  return plan;
}

// other is the before side and mine the after side. Lines use Changes' format. A screen read error
// is set in error, stops the screen comparison, and the lines found so far are returned.
std::vector<std::string> DiffGames(const Game& other, const Game& mine, std::string& error) {
  std::vector<std::string> lines;
  Changes changes(lines);
  // Adds a line only when a file is on one side alone, naming the file on the side that has it and
  // "none" on the other.
  auto presence = [&](const std::string& name, bool before, bool after, std::string_view what) {
    if (before == after) return;
    changes.Add(name, before ? std::string(what) : "none", after ? std::string(what) : "none");
  };
  presence("settings", other.settings.has_value(), mine.settings.has_value(), "GAME.DAT");
  if (other.settings && mine.settings)
    changes.Record("settings", game::kGameSettingsFields, other.settings->data(),
                   mine.settings->data());

  // Merges both node lists by number. A node found on one side only gives just a presence line.
  std::map<int, std::pair<const NodeFile*, const NodeFile*>> nodes;
  for (const NodeFile& node : other.nodes) nodes[node.number].first = &node;
  for (const NodeFile& node : mine.nodes) nodes[node.number].second = &node;
  for (const auto& [n, pair] : nodes) {
    const std::string name = Indexed("nodes", n);
    presence(name, pair.first != nullptr, pair.second != nullptr, "NODE" + Number(n) + ".DAT");
    if (pair.first && pair.second) changes.Nodes(name, pair.first->lines, pair.second->lines);
  }

  presence("items", other.items.has_value(), mine.items.has_value(), "ITEMS.DAT");
  if (other.items && mine.items) {
    for (int k = 1; k <= items::MaxItems; ++k) {
      const size_t at = static_cast<size_t>(k - 1) * items::kItemDefSize;
      changes.Record(Indexed("items", k), items::kItemDefFields, other.items->data() + at,
                     mine.items->data() + at);
    }
  }

  presence("players", other.hasPlayers, mine.hasPlayers, "TRADER.DAT");
  // Accounts past the shorter list give one line each, with the handle on the side that has the
  // account and "none" on the other.
  const size_t accounts = std::max(other.players.size(), mine.players.size());
  for (size_t i = 0; i < accounts; ++i) {
    const std::string name = Indexed("players", static_cast<int64_t>(i + 1));
    const bool before = i < other.players.size(), after = i < mine.players.size();
    if (before && after) {
      changes.Record(name, players::kPlayerRecordFields, other.players[i].data(),
                     mine.players[i].data());
      continue;
    }
    changes.Add(name, before ? Quoted(other.players[i].handle()) : "none",
                after ? Quoted(mine.players[i].handle()) : "none");
  }

  presence("world", other.world.has_value(), mine.world.has_value(), "WORLD.DAT");
  if (other.world && mine.world)
    changes.Record("world", world::kWorldRecordFields, other.world->data(), mine.world->data());

  presence("screens", other.hasScreens, mine.hasScreens, "MAP.DAT");
  // Screens are compared pairwise up to the larger count. One read buffer per side is reused for
  // each screen.
  const int64_t screens = std::max(other.screenCount, mine.screenCount);
  world::MapScreen before, after;
  for (int n = 1; n <= screens; ++n) {
    const std::string name = Indexed("screens", n);
    const bool hasBefore = n <= other.screenCount, hasAfter = n <= mine.screenCount;
    // If reading the before side fails, the after side is not read for that screen.
    if (hasBefore) error = other.readScreen(n, before);
    if (error.empty() && hasAfter) error = mine.readScreen(n, after);
    if (!error.empty()) break;
    if (hasBefore && hasAfter)
      changes.Screen(name, before, after);
    else
      changes.Add(name, hasBefore ? Quoted(before.screenName()) : "none",
                  hasAfter ? Quoted(after.screenName()) : "none");
  }
  return lines;
}

}  // namespace text
