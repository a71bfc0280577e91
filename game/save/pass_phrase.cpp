/*
 * Picks the save pass phrase from the environment or, when the variable is not set, from a JSON
 * file in the data folder, and runs either one through the same check. An unreadable file,
 * malformed JSON and a bad value all end in a PassPhraseError whose text names the source.
 */
#include "game/save/pass_phrase.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/io/paths.hpp"

namespace hopfill {

void CheckPassPhrase(std::string_view value, const std::string& source) {
  if (value.size() != kPassPhraseLength) {
    throw PassPhraseError(fmt::format(
        "The save pass phrase from {} has {} bytes; it must have exactly {} printable ASCII "
        "characters",
        source, value.size(), kPassPhraseLength));
  }
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c < 0x20 || c > 0x7E) {
      throw PassPhraseError(fmt::format(
          "The save pass phrase from {} has a byte that is not printable ASCII at byte {}",
          source, i + 1));
    }
  }
}

std::string ReadPassPhrase(const std::string& dataDir) {
  // A variable that is set but empty still wins over the file: the check then fails with 0 bytes
  // instead of falling back.
  if (const char* env = std::getenv(kPassPhraseEnv)) {
    const std::string value = env;
    CheckPassPhrase(value, std::string("the environment variable ") + kPassPhraseEnv);
    return value;
  }
  const std::string file = dataDir + "/" + kPassPhraseFile;
  std::string text, reason;
  if (!engine::ReadRegularFile(file, text, reason)) {
    throw PassPhraseError(fmt::format(
        "The save pass phrase setting file {} cannot be opened: {} (set {} to give the value "
        "instead)",
        file, reason, kPassPhraseEnv));
  }
  // With exceptions turned off, malformed text comes back as a discarded value, so it ends in the
  // same error as a document that is not an object.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    throw PassPhraseError(fmt::format("{}: expected a JSON object with a \"{}\" text", file,
                                      kPassPhraseKey));
  }
  const auto it = doc.find(kPassPhraseKey);
  if (it == doc.end() || !it->is_string()) {
    throw PassPhraseError(fmt::format("{}: \"{}\" is missing or not a text", file, kPassPhraseKey));
  }
  const std::string value = it->get<std::string>();
  CheckPassPhrase(value, file);
  return value;
}

}  // namespace hopfill
