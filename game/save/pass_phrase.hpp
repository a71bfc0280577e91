#pragma once
// The save pass phrase: one setting for the whole program, the key of every save container and
// of the save file names. Its value ships in the data folder (save/passphrase.json,
// {"savePassPhrase": "..."}); the environment variable HOPFILL_SAVE_PASSPHRASE overrides it.
// It must be 44 printable ASCII characters; anything else stops the start with a message that
// says where the value came from and what is wrong with it (never the value itself).
#include <stdexcept>
#include <string>
#include <string_view>

namespace hopfill {

inline constexpr const char* kPassPhraseFile = "save/passphrase.json";
inline constexpr const char* kPassPhraseKey = "savePassPhrase";
inline constexpr const char* kPassPhraseEnv = "HOPFILL_SAVE_PASSPHRASE";
inline constexpr std::size_t kPassPhraseLength = 44;

class PassPhraseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Throws PassPhraseError naming `source` when `value` is not 44 printable ASCII characters.
void CheckPassPhrase(std::string_view value, const std::string& source);
/// The environment's value when set, else the one in `<dataDir>/save/passphrase.json`.
/// Throws PassPhraseError when neither gives a valid value.
[[nodiscard]] std::string ReadPassPhrase(const std::string& dataDir);

}  // namespace hopfill
