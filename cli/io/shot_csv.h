// Reads shots from CSV, one at a time, naming the line and column of anything malformed.
//
// The header names the columns, in any order, each once (case and blanks aside):
//   ball_speed_mph, vla_deg, hla_deg, spin_rpm, spin_axis_deg   required
//   wind_speed_ft_s or wind_speed_mph, wind_direction_deg, altitude_ft, temperature_f,
//   humidity_pct   optional conditions
//   carry_yd, apex_yd, landing_lateral_yd, descent_deg, hang_time_s, total_yd   measured values
//   (compare needs carry_yd; total_yd is compared with --surface)
//   label   optional name of the shot
//   model   optional flight model of the shot: classic or measured (empty: the command's)
// Older names still read (lateral_yd, descent_angle_deg), and the other columns of veldra
// batch's output are read past, so a batch's output reads back with the model's values as the
// measured ones. A measured_<quantity> column (compare's) is the measured value; beside it the
// plain column is a model's and read past, as are compare's differences: compare's CSV reads
// back as the shots it compared. An unknown or repeated column is an error. Numbers are decimals within the plausible
// ranges of inputs.h (unless extremes are allowed). Fields may be quoted ("7-iron, soft"), and a
// quoted field may span lines; blank lines, lines of separators alone and lines starting with #
// are skipped, and so are summary rows (Average, Std. Dev., ... in the label or the first
// field: export_text.h), with a note.
//
// Fields are separated by commas, semicolons or tabs and numbers written with a decimal point
// or comma, as given or as the first lines show (dialect.h); title lines above the header are
// skipped. A note on standard error says how a file was read when it is not UTF-8 text of
// commas and decimal points with its header first.
//
// The file is read once, front to back, so standard input ("-"), pipes and FIFOs work like
// files: the first lines are held while the layout is found. Text is UTF-8 (with or without a
// byte-order mark) or UTF-16 (with its byte-order mark, or without by its NULs); a line that is
// not UTF-8 is read as Windows-1252, with one note on standard error. A line or quoted record
// longer than kMostLineBytes stops the reading with an error naming its line.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "io/column_map.h"
#include "io/dialect.h"
#include "report/shot_result.h"

namespace veldra_cli {

// Lines and rows are counted in 64 bits: a pipe may carry more than 2^31 of them.
struct ShotRow {
  std::int64_t line = 0;
  ShotInput input;
  std::optional<double> measuredCarryYards, measuredApexYards, measuredLateralYards,
      measuredDescentDeg, measuredHangTimeSeconds, measuredTotalYards;
  std::string label;
  std::optional<int> model;  // VELDRA_MODEL_*, where the row names one
};

// The row's own model where it names one, else the command's (--model), into its input.
inline void TakeModel(ShotRow& row, int commandModel) { row.input.model = row.model.value_or(commandModel); }

// The column names a shot CSV may have that are read. Besides them a file may hold the other
// columns veldra batch writes, which are read past, so its output reads back.
const std::vector<std::string>& KnownShotColumns();

// The name a column goes by now, for one of its older names ("lateral_yd" is
// "landing_lateral_yd", "descent_angle_deg" "descent_deg", "final_spin_rpm" "late_spin_rpm");
// any other name as it is.
std::string CurrentShotColumn(const std::string& name);

// The columns compare writes beside a measured quantity's model value (key "carry_yd": its
// base "carry" and unit "yd"), named so that its CSV reads back as the same shots: the
// measurement, "measured_carry_yd", is read as the file's carry_yd; beside it the plain
// "carry_yd" is the model's and, with the differences "carry_diff_yd" and "carry_diff_pct",
// read past.
std::string MeasuredColumnName(const std::string& key);
std::string DifferenceColumnName(const std::string& base, const std::string& unit);
std::string PercentDifferenceColumnName(const std::string& base);

constexpr std::size_t kMostLineBytes = std::size_t{1} << 20;

class ByteSource;

class ShotCsvReader {
 public:
  // Opens the file ("-": standard input) and reads its header; throws std::runtime_error if
  // either fails, the header names an unknown or repeated column, or no row follows it. Notes
  // (an encoding guessed) go to notes.
  // With a column map the header is the export's own (and the line under it its units row
  // when the map says so), and each row is translated into our columns before it is checked;
  // rows the map skips are counted in one note at the end.
  // The map's header_row and the dialect's separator and decimal mark, where given, are taken
  // as they are; what is not given is found from the first lines.
  ShotCsvReader(const std::string& path, bool requireCarry, bool allowExtreme = false,
                std::ostream* notes = nullptr, const ColumnMap* map = nullptr,
                const CsvDialect& dialect = {});
  ~ShotCsvReader();

  // The next shot. Returns false at the end of the file. A malformed row sets error (with its
  // line and column) and is skipped by the caller; reading goes on. Throws std::runtime_error
  // when reading cannot go on: a line over the bound, an unclosed quote at the end, a read error.
  bool Next(ShotRow& row, std::string& error);

  // Bytes read so far, and the file's size when it has one (not for pipes): the progress.
  std::uint64_t BytesRead() const;
  std::optional<std::uint64_t> TotalBytes() const;

  // The header has a pressure column (pressure_hpa or pressure_inhg, ours or mapped).
  bool GivesPressure() const;
  // The header has a model column.
  bool GivesModel() const { return columns_.count("model") > 0; }

  // The path as given, as UTF-8 ("standard input" for "-"), and as messages quote it.
  const std::string& Name() const { return name_; }
  const std::string& ShownName() const { return shown_; }

 private:
  friend class ShotCsvReaderProbe;  // the tests' access to the line count

  struct Record {
    std::int64_t line = 0;
    std::vector<std::string> fields;
    std::size_t fieldCount = 0;   // fields beyond the header's count are counted, not kept
    bool unclosedQuote = false;   // at the end of the file
    bool textAfterQuote = false;  // "a"b
  };
  // The next record that is not blank or a comment; false at the end.
  bool ReadRecord(Record& record, std::size_t keepFields);
  void ToUtf8(Record& record);
  // The next byte: those held while the layout was found, then the source's.
  int Byte();
  // Holds the first lines, finds the layout from them and skips the lines above the header.
  void FindLayout(std::int64_t headerRow, const CsvDialect& dialect);
  // Whether the record is one to skip (a skip_when rule, a summary row), counted for the notes.
  bool Skipped(const Record& record);
  // The numbers of a file of decimal commas with decimal points; false, with error set, for
  // one that is not such a number.
  bool PointDecimals(Record& record, const std::string& where, std::string& error) const;
  // The notes of the rows skipped, once, at the end.
  void NoteSkipped();

  std::unique_ptr<ByteSource> source_;
  std::string name_;
  std::string shown_;  // name_ as messages quote it
  std::ostream* notes_;
  bool noted_ = false;
  std::int64_t line_ = 1;  // the line the next byte belongs to
  std::map<std::string, std::size_t> columns_;  // current name to index
  std::map<std::string, std::string> spelled_;  // current name to the header's, for messages
  std::optional<ColumnTranslation> translation_;
  std::size_t exportFields_ = 0;  // the export's own header width, with a map
  std::int64_t skippedByMap_ = 0;
  std::int64_t summaries_ = 0;
  std::string summaryLines_;  // "12 (Average), 13 (Std. Dev.)": the first few
  char separator_ = ',';
  bool decimalComma_ = false;
  std::string layoutNote_;             // how the file is read, when not as a plain CSV
  std::string ahead_;                  // the first lines, held while the layout was found
  std::size_t aheadAt_ = 0;
  std::vector<std::string> fieldNames_;  // the file's own header, for messages
  std::vector<std::size_t> numeric_;     // the fields that hold numbers
  std::optional<std::size_t> labelField_;
  std::optional<Record> pending_;
  bool requireCarry_;
  bool allowExtreme_;
};

// A shot file whose reader's notes (an encoding guessed, rows skipped) are held back, so that a
// command computing shots a window at a time prints each beside the row it came with. The
// opening's own notes reach standard error before the constructor returns or throws.
class HeldNotesReader {
 public:
  HeldNotesReader(const std::string& path, bool requireCarry, bool allowExtreme,
                  const ColumnMap* map, const CsvDialect& dialect = {});
  ShotCsvReader& Reader() { return *reader_; }
  // The notes given since the last call.
  std::string TakeNotes();

 private:
  std::ostringstream notes_;  // outlives the reader that writes to it
  std::unique_ptr<ShotCsvReader> reader_;
};

}  // namespace veldra_cli
