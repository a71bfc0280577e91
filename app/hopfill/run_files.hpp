#pragma once
// The files a run of the game writes by its flags (--dump, --record, --log, --screenshot), held
// against the files it reads, and against each other, before anything is written: an output that
// is one of its inputs would replace the scene being played or the script being replayed, and
// two outputs in one file would leave only the last one written. Files are compared by
// identity (device and inode, after following links), so "./", a second name or a link does not
// hide the clash. A route written back into its scene file is not a flag's output: it is the one
// write meant to change a data file.
#include <string>
#include <vector>

#include "app/hopfill/options.hpp"

namespace engine {
class DataLoader;
}

namespace hopfill::app {

/// Every file the run reads: those the loader has read (the scene list and every scene it names,
/// their templates, images and assets), the pass phrase file, the input script, and the files in
/// the save and config folders.
[[nodiscard]] std::vector<std::string> FilesTheRunReads(const Options& options,
                                                        const engine::DataLoader& loader);

/// The line that refuses the run when two output flags name one file (by identity, or, for a
/// file not made yet, by where its name leads), naming both; "" when none do.
[[nodiscard]] std::string OutputsOverEachOther(const Options& options);

/// The line that refuses the run when an output flag names one of `reads`, naming both files;
/// "" when none does.
[[nodiscard]] std::string OutputOverAnInput(const Options& options,
                                            const std::vector<std::string>& reads);

/// What a run does with its files once its data is loaded and before it writes any: refuses an
/// output over an input (exit 2 with one line), opens the log file with the lines logged so far
/// (exit 2 when it cannot be opened), and removes the side files a killed write left in the data
/// folder. kExitOk to go on.
[[nodiscard]] int PrepareRunFiles(const Options& options, const engine::DataLoader& loader);

/// After the run: a log that could not be written says so once; kExitFailure then, else
/// `code`.
[[nodiscard]] int ReportLogFailure(const Options& options, int code);

}  // namespace hopfill::app
