// UpdateArgument: the argument of an UPDATE command, read into its key, its columns and its
// backup extension, or refused with the message that says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr const char kUpdateArgumentTooLong[] = "UPDATE の引数(%s)が長すぎます.";
constexpr const char kUpdateColumnMissing[] = "UPDATE の引数(%s)に桁の指定が足りません.";
constexpr const char kUpdateBadColumns[] = "UPDATE の引数(%s)の桁の指定が正しくありません.";
constexpr const char kUpdateBadBackup[] = "UPDATE の引数(%s)のバックアップの拡張子が正しくありません.";

/// "[key],first column,last column[,backup extension]", as in END,1,3,OLD or ,1,3.
class UpdateArgument {
 public:
  static constexpr int kSize = 81;  // 80 bytes of argument and the zero byte
  static constexpr int64_t kNoNumber = -1;

  explicit UpdateArgument(const char* argument);
  UpdateArgument(const UpdateArgument&) = delete;
  UpdateArgument& operator=(const UpdateArgument&) = delete;

  /// False for an argument that is too long, lacks a column, gives a first column below 1 or
  /// a last column before the first, or a backup extension that would name a file elsewhere
  /// than beside the index.
  bool accepted() const { return refusal_ == nullptr; }
  /// The message that refuses the argument (code page 932), empty when it is accepted.
  std::string refusal_text() const;
  /// The key line's text, nullptr when the argument gives none.
  const char* key() const { return key_; }
  /// The backup's extension, nullptr when the argument gives none.
  const char* backup_ext() const { return backup_ext_; }
  /// The entry number of an index line under these columns: kNoNumber for a line without one
  /// (heading, blank or key line), 0 for a continuation line.
  int64_t number_of(const char* line, size_t length) const;

 private:
  void cut(const char* argument);

  std::string given_;  // the argument as given, for the message that refuses it
  char text_[kSize];
  const char* key_ = nullptr;
  int first_column_ = 0;  // counting from 0
  int last_column_ = 0;
  const char* backup_ext_ = nullptr;
  const char* refusal_ = nullptr;
};
