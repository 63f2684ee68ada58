// The converters' material and distance parameter files: where each value of
// a record lands (orientation of the directed couplings, symmetric copies,
// the valence counts of lone atoms), the free format (quotes, one-letter
// names, records over several lines) and the stops of wrong names, bad
// values and short files.
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/materials.hpp"

#include "cinchel_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace tp = sq3::tb_params;
namespace mi = sq3::mod_materialinput;

// The 23 compounds in file order.
const std::vector<std::pair<std::string, std::string>> compound_names = {
    {"Ga", "As"}, {"Ga", "P"},  {"Ga", "Sb"}, {"Al", "As"}, {"Al", "P"},  {"Al", "Sb"},
    {"In", "As"}, {"In", "P"},  {"In", "Sb"}, {"Sc", "Si"}, {"Sc", "Ge"}, {"Gc", "Si"},
    {"Gc", "Ge"}, {"Vc", "Va"}, {"Zn", "S"},  {"Zn", "Se"}, {"Zn", "Te"}, {"Cd", "S"},
    {"Cd", "Se"}, {"Cd", "Te"}, {"Hg", "S"},  {"Hg", "Se"}, {"Hg", "Te"}};

// Value v of record k (both from 1) is base * k + v, so every element names its source.
std::string record(int k, int nr_values, double base, const std::string& cation, const std::string& anion) {
    std::string s = cation + " " + anion;
    for (int v = 1; v <= nr_values; ++v)
        s += " " + std::to_string(base * k + v);
    return s + "\n";
}

std::string parameter_file(int nr_values, double base) {
    std::string s = "title of the file\n";
    for (int k = 1; k <= 23; ++k)
        s += record(k, nr_values, base, compound_names[k - 1].first, compound_names[k - 1].second);
    return s;
}

class ConverterMaterials : public cinchel_test::cinchel_dir {
  protected:
    mi::atom_table atomv;
    std::string material = parameter_file(44, 100), distance = parameter_file(22, 1000);

    void read() {
        sq3::out::capture cap;
        mi::materialinput(write("material.in", material), write("distance.in", distance), atomv);
        EXPECT_EQ(cap.str(), "");
    }
    // Reads, which must stop; returns what was printed and the stop's text.
    std::pair<std::string, std::string> read_stops() {
        sq3::out::capture cap;
        try {
            mi::materialinput(write("material.in", material), write("distance.in", distance), atomv);
        } catch (const sq3::stop_exception& e) {
            EXPECT_EQ(e.status(), 1);
            return {cap.str(), e.message()};
        }
        ADD_FAILURE() << "no stop; printed:\n" << cap.str();
        return {cap.str(), ""};
    }
    // Replaces record k (from 1) of `text` by `line`.
    static void replace_record(std::string& text, int k, const std::string& line) {
        std::size_t begin = 0;
        for (int i = 0; i < k; ++i)
            begin = text.find('\n', begin) + 1;
        const std::size_t end = text.find('\n', begin) + 1;
        text.replace(begin, end - begin, line);
    }
};

TEST_F(ConverterMaterials, RecordValuesLandInTheirTables) {
    // The GaP record in the free forms a user writes: quoted names, a
    // one-letter anion, the values over three lines with a comment after the last.
    std::string gap = "'Ga', 'P'";
    for (int v = 1; v <= 44; ++v)
        gap += (v == 20 || v == 40 ? "\n  " : ", ") + std::to_string(200 + v);
    replace_record(material, 2, gap + "   ! GaP, three lines\n");
    read();

    EXPECT_EQ(atomv[0], "Ga");
    EXPECT_EQ(atomv[9], "  ");
    EXPECT_EQ(atomv[11], "P ");
    EXPECT_EQ(tp::nr_cations, 6);
    EXPECT_EQ(tp::nr_anions, 6);
    // Compound tables: read at (c,a), copied to (a,c).
    EXPECT_EQ(tp::sssm(1, 11), 117);
    EXPECT_EQ(tp::sssm(11, 1), 117);
    EXPECT_EQ(tp::a0m(12, 1), 203);
    EXPECT_EQ(tp::ecgammam(19, 9), 2344);
    // Directed couplings keep their two values.
    EXPECT_EQ(tp::spsm(1, 11), 118);
    EXPECT_EQ(tp::spsm(11, 1), 119);
    EXPECT_EQ(tp::sdsm(11, 1), 128);
    EXPECT_EQ(tp::so_dm(12, 1), 241);
    // Per-atom on-site energies.
    EXPECT_EQ(tp::esm(1, 11), 106);
    EXPECT_EQ(tp::edme(11, 1), 115);
    EXPECT_EQ(tp::edme(12, 1), 215);
    // Valence counts of lone atoms from the reference compounds: As from InAs
    // (record 7), Ga from GaSb (record 3), Te from HgTe (record 23).
    EXPECT_EQ(tp::natm(11, 11), 705);
    EXPECT_EQ(tp::natm(1, 1), 304);
    EXPECT_EQ(tp::natm(19, 19), 2305);
    EXPECT_EQ(tp::natm(6, 6), 1404);
    // Exponents, with the same orientation as their couplings.
    EXPECT_EQ(tp::eta_spsm(1, 11), 1002);
    EXPECT_EQ(tp::eta_spsm(11, 1), 1003);
    EXPECT_EQ(tp::eta_dddm(11, 1), 1021);
    EXPECT_EQ(tp::bdeffm(13, 3), 9022);
    // No record: cross-block pairs, like atoms, the blank entry, the strained constants.
    EXPECT_EQ(tp::sssm(1, 17), 0);
    EXPECT_EQ(tp::sssm(17, 1), 0);
    EXPECT_EQ(tp::sssm(1, 2), 0);
    EXPECT_EQ(tp::esm(10, 11), 0);
    for (int i = 1; i <= 19; ++i)
        for (int j = 1; j <= 19; ++j)
            EXPECT_EQ(tp::a_vertm(i, j), 0);
}

TEST_F(ConverterMaterials, SecondReadStartsAfresh) {
    read();
    tp::a_vertm(1, 11) = 5.0;
    material = parameter_file(44, 10);
    read();
    EXPECT_EQ(tp::sssm(1, 11), 27);
    EXPECT_EQ(tp::a_vertm(1, 11), 0);
}

TEST_F(ConverterMaterials, WrongNamesStopWithTheirNumber) {
    struct c {
        bool distance_file;
        int record;
        std::string cation, anion, printed, stop_text;
    };
    const c cases[] = {
        {false, 4, "Ga", "P", "2 GaAl", "ERROR inconsistent material input (1)"},
        {false, 2, "Ga", "Sb", "12 SbP", "ERROR inconsistent material input (2)"},
        {false, 10, "Sc", "Ge", "14 GeSi", "ERROR inconsistent material input (6)"},
        {false, 14, "Vc", "Vc", "16 VcVa", "ERROR inconsistent material input (8)"},
        {false, 23, "Hg", "Se", "19 SeTe", "ERROR inconsistent material input (4)"},
        {false, 15, "Cd", "S", "7 CdZn", ""},
        {true, 1, "ga", "As", "1 gaGa", "ERROR inconsistent material input (9)"},
        {true, 14, "Va", "Va", "6 VaVc", "ERROR inconsistent material input (15)"},
        {true, 20, "Cd", "Se", "19 SeTe", "ERROR inconsistent material input (14)"},
    };
    for (const c& k : cases) {
        material = parameter_file(44, 100);
        distance = parameter_file(22, 1000);
        std::string& text = k.distance_file ? distance : material;
        replace_record(text, k.record, record(k.record, k.distance_file ? 22 : 44, 1, k.cation, k.anion));
        const auto [printed, stop_text] = read_stops();
        EXPECT_TRUE(test_support::has_words(printed, k.printed)) << printed;
        EXPECT_EQ(stop_text, k.stop_text) << printed;
        if (k.stop_text.empty()) {
            EXPECT_TRUE(test_support::has_words(printed, "catinV(ic) /= atomV(ic)")) << printed;
            EXPECT_TRUE(test_support::has_words(printed, "ERROR inconsistent material input (3)")) << printed;
        }
    }
}

TEST_F(ConverterMaterials, BadValuesAndShortFilesStopNamingFileLineAndValue) {
    replace_record(material, 3, record(3, 44, 100, "Ga", "Sb").replace(6, 10, "x.5"));
    auto [printed, stop_text] = read_stops();
    EXPECT_TRUE(
        test_support::contains(printed, "material.in, line 4, record GaSb: value 1 is not a number: x.5"))
        << printed;

    material = parameter_file(44, 100);
    distance = parameter_file(22, 1000);
    distance.resize(distance.size() - 40);
    std::tie(printed, stop_text) = read_stops();
    EXPECT_TRUE(test_support::contains(printed, "distance.in ends in the record of HgTe before its value"))
        << printed;

    distance = "";
    std::tie(printed, stop_text) = read_stops();
    EXPECT_TRUE(test_support::contains(printed, "distance.in, line 1: the title line is missing")) << printed;
}

} // namespace
