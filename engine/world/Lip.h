#pragma once

#include <bkf/TimeSpan.h>

#include <string>
#include <vector>

namespace bk {

/// One mouth shape of a lip-sync file: its letter, shown until `time` after the line began.
struct BKLipData
{
    bkf::TimeSpan time;
    char letter{0};
};

/// The mouth shapes of one spoken line, read from a ".lip" text: lines "<seconds> <letter>".
class Lip
{
public:
    Lip() = default;

    /// Reads the file (a loose file wins over the packs); the data settings' error when it is found
    /// nowhere. Lines that do not read as a time and a letter are skipped.
    void load(const std::string& path);
    /// Empties the data; the path stays.
    void clear() { m_data.clear(); }

    [[nodiscard]] const std::string& getPath() const { return m_path; }
    [[nodiscard]] std::vector<BKLipData> getData() const { return m_data; }
    [[nodiscard]] const std::vector<BKLipData>& data() const { return m_data; }

private:
    std::string m_path;
    std::vector<BKLipData> m_data;
};

} // namespace bk
