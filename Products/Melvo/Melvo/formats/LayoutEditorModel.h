#pragma once
// The logic of the user-defined layout editor, free of the toolkit: the layout list of the
// layout file, New, copy and Delete, the settings choices, the row spins, the field list and
// OK, which checks every layout and writes the file. The launcher runs the editor from the
// ASCII import and export dialogs and keeps the two layout options in step.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ASCIILayout.h"
#include "ASCIILayoutFile.h"

namespace Vyk {
class CMelvoOptions;
}

namespace Vyk::Melvo::Imports {

struct sLayoutChoice {
  std::string text;
  int value = 0;
  bool operator==(const sLayoutChoice&) const = default;
};

class CLayoutEditorModel {
 public:
  enum class EMode { kImport, kExport };

  CLayoutEditorModel(EMode mode, Vyk::Format::ASCII::CCategoryContainer categories, std::string layoutFile);

  // Reads the layout list (the built-ins are made when the file is missing); the reason when
  // the file could not be read completely.
  std::optional<std::string> Load();

  EMode Mode() const { return m_mode; }
  std::string Title() const;
  const std::string& LayoutFile() const { return m_file; }

  std::vector<Vyk::Format::ASCII::CLayout> layouts;
  int current = -1;     // the selected layout, -1 without one
  int otherIndex = -1;  // the other direction's option index, moved with its layout

  // The combo's texts: read-only layouts marked with "*".
  std::vector<std::string> LayoutTexts() const;
  Vyk::Format::ASCII::CLayout* Current();
  bool IsCurrentEditable();

  // "NEW IMPORT LAYOUT" or "NEW EXPORT LAYOUT" with the model's categories, selected.
  void New();
  // "Copy of " + the current layout's name, selected.
  void CopyCurrent();
  // The question "Delete..." asks (string 360 with the current layout's name); empty when the
  // current layout cannot be deleted (none, or read-only).
  std::string DeleteQuestion();
  // Removes the current layout (after Yes); the other direction's index follows its layout
  // (0 when it was this one).
  void DeleteCurrent();

  // The settings' choices.
  static std::vector<sLayoutChoice> SeparationChoices();
  static std::vector<sLayoutChoice> AlignmentChoices();
  static std::vector<sLayoutChoice> HeaderChoices();
  // The categories the field rows offer: the layout's, plus "[Skip]" (-1) when none has value
  // type 0.
  std::vector<sLayoutChoice> CategoryChoices();

  // The "Start Row:" (true) or "End Row:" spin: by 1, never below 0.
  void SpinRow(bool startRow, int steps);

  // Field list of the current layout.
  void AddField();
  void InsertField(std::size_t before);
  void DeleteField(std::size_t index);
  void MoveFieldUp(std::size_t index);
  void MoveFieldDown(std::size_t index);
  // The grid texts of a field: Field, Category, Attribute, Start, Length, Scalefactor, Format.
  std::vector<std::string> FieldTexts(std::size_t index);

  enum class EAccept { kAccepted, kStay, kError };
  // kStay: a layout fails CheckFields (it becomes current); kError: the file could not be
  // written, `error` names it; kAccepted: the list is written.
  EAccept Accept(std::string& error);

  static constexpr const char* kSkip = "[Skip]";

 private:
  EMode m_mode;
  Vyk::Format::ASCII::CCategoryContainer m_categories;
  std::string m_file;
  Vyk::Format::ASCII::CLayoutFile m_layoutFile;
};

// The user's layout list of a layout file; a file that cannot be made or read gives the layouts
// read (the built-ins when none) and the reason, naming the file, in error.
std::vector<Vyk::Format::ASCII::CLayout> LoadLayoutList(const std::string& layoutFile, std::string* error = nullptr);
// The same through a layout file object, which then keeps a damaged file aside when it saves.
std::vector<Vyk::Format::ASCII::CLayout> LoadLayoutList(Vyk::Format::ASCII::CLayoutFile& file,
                                                        const std::string& layoutFile, std::string* error);

// Runs the editor from an ASCII dialog: starts it at the mode's option index, runs it (`run`
// shows the window and returns true for OK) and returns the editor's current index after OK,
// else the index it started with. A returned index other than -1 is stored in the mode's option;
// the other direction's option follows its layout when layouts were deleted.
int RunLayoutEditor(CLayoutEditorModel::EMode mode, const Vyk::Format::ASCII::CCategoryContainer& categories,
                    const std::string& layoutFile, Vyk::CMelvoOptions& options,
                    const std::function<bool(CLayoutEditorModel&)>& run);

}  // namespace Vyk::Melvo::Imports
