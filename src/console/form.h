#pragma once
// Forms: a screen of labelled lines, one hot key a line, that an editor
// describes as a table. The form draws its lines in order, builds its
// hot-key string from the table and opens each field just after its label
// on its own line, so a line put in between moves every later field with
// it. Fields store through the field kit: a field left alone stores
// nothing, and a number's limits are those of the type its accessor takes.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "console/fields.h"
#include "console/keys.h"
#include "console/print.h"

namespace console {

enum class FormKind {
  Text,       // a text field over the value
  Number,     // a number field over the value
  Toggle,     // the key flips the value
  SubScreen,  // the key opens a screen of its own
  Command,    // the key is the editor's to act on (move, quit, ...)
};

// How a form's lines look and read: "  (K) label: value".
struct FormStyle {
  std::string_view keyColour = "`%";    // the key in its brackets
  std::string_view valueColour = "`%";  // the value after its label
  // How number fields show their value and read what is typed.
  NumberForm numberForm = NumberForm::Digits;
};

template <typename Record>
struct FormField {
  char key = 0;
  // After "(K) ", colour codes of its own included; a field opens just
  // after it.
  std::string_view label;
  FormKind kind = FormKind::Command;
  int width = 0;  // of a text or number field
  // The value shown after the label, colour codes included; a line without
  // one has none.
  std::function<std::string(const Record&)> show;
  // Opens the field at place and stores what the operator changed (Text,
  // Number), flips the value (Toggle) or runs the screen (SubScreen).
  std::function<void(Record&, const FieldPlace&, NumberForm)> act;
};

template <typename Record>
struct Form {
  int firstRow = 1;  // the screen row of the first line; one line a field
  FormStyle style;
  std::vector<FormField<Record>> fields;
};

// The line of a field without its value.
std::string FormLineStart(const FormStyle& style, char key, std::string_view label);
// The column just after a line's start as it shows.
int ColumnAfter(std::string_view lineStart);

// A text field through the record's accessors (member functions or any
// callables), shown as it is unless show says more.
template <typename Record>
FormField<Record> TextField(char key, std::string_view label, int width,
                            std::function<std::string(const Record&)> get,
                            std::function<void(Record&, std::string_view)> set,
                            std::function<std::string(const Record&)> show = nullptr) {
  if (!show) show = get;
  return {key,
          label,
          FormKind::Text,
          width,
          std::move(show),
          [get, set](Record& r, const FieldPlace& place, NumberForm) {
            const TextAnswer answer = InputText(place, get(r));
            if (answer.edited) set(r, answer.text);
          }};
}

// A number field through the record's accessors; shown by show, and read
// within the limits of Int.
template <typename Record, typename Int>
FormField<Record> NumberField(char key, std::string_view label, int width,
                              Int (Record::*get)() const, void (Record::*set)(Int),
                              std::type_identity_t<std::function<std::string(Int)>> show) {
  return {key,
          label,
          FormKind::Number,
          width,
          [get, show](const Record& r) { return show((r.*get)()); },
          [get, set](Record& r, const FieldPlace& place, NumberForm form) {
            const NumberAnswer<Int> answer = InputNumber(place, (r.*get)(), form);
            if (answer.Accepted()) (r.*set)(answer.value);
          }};
}

template <typename Record>
FormField<Record> ToggleField(char key, std::string_view label,
                              std::function<std::string(const Record&)> show,
                              std::function<void(Record&)> flip) {
  return {key, label,           FormKind::Toggle,
          0,   std::move(show), [flip](Record& r, const FieldPlace&, NumberForm) { flip(r); }};
}

template <typename Record>
FormField<Record> SubScreenLine(char key, std::string_view label, std::function<void()> run) {
  return {key, label,   FormKind::SubScreen,
          0,   nullptr, [run](Record&, const FieldPlace&, NumberForm) { run(); }};
}

// A line whose key the editor acts on itself; show may be empty.
template <typename Record>
FormField<Record> CommandLine(char key, std::string_view label,
                              std::function<std::string(const Record&)> show = nullptr) {
  return {key, label, FormKind::Command, 0, std::move(show), nullptr};
}

// The keys of the form's lines, in order.
template <typename Record>
std::string HotKeys(const Form<Record>& form) {
  std::string keys;
  for (const FormField<Record>& field : form.fields) keys.push_back(field.key);
  return keys;
}

// Prints every line of the form, from where the cursor stands.
template <typename Record>
void DrawForm(const Form<Record>& form, const Record& record) {
  for (const FormField<Record>& field : form.fields) {
    std::string line = FormLineStart(form.style, field.key, field.label);
    if (field.show) line += std::string(form.style.valueColour) + field.show(record);
    PrintLine(line);
  }
}

// Where the field of key's line opens: just after its label.
template <typename Record>
FieldPlace FieldPlaceOf(const Form<Record>& form, uint8_t key) {
  for (size_t index = 0; index < form.fields.size(); ++index) {
    const FormField<Record>& field = form.fields[index];
    if (static_cast<uint8_t>(field.key) != key) continue;
    return {ColumnAfter(FormLineStart(form.style, field.key, field.label)),
            form.firstRow + static_cast<int>(index), field.width};
  }
  return {};
}

// The field of key, or nullptr.
template <typename Record>
const FormField<Record>* FieldOf(const Form<Record>& form, uint8_t key) {
  for (const FormField<Record>& field : form.fields)
    if (static_cast<uint8_t>(field.key) == key) return &field;
  return nullptr;
}

// The form's hot-key prompt, the marker on the first line's row.
template <typename Record>
uint8_t FormPrompt(const Form<Record>& form) {
  return HotKeyPrompt(HotKeys(form), 1, form.firstRow, 0);
}

// Acts on key as its field says: opens the field at its place, flips or
// runs it. False for a command line's key or a key of no line, which the
// editor acts on.
template <typename Record>
bool ActOnField(const Form<Record>& form, Record& record, uint8_t key) {
  const FormField<Record>* field = FieldOf(form, key);
  if (field == nullptr || field->kind == FormKind::Command || !field->act) return false;
  field->act(record, FieldPlaceOf(form, key), form.style.numberForm);
  return true;
}

}  // namespace console
