/*
 * Stores the optics states in files and loads them again. Spinors go into binary files, one per
 * carrier and thread, as records of equal length that are reached by their number; eigenvalues and
 * state counts go into one text file per carrier. A small binary table links a k point to the
 * thread and record of its spinors, so read_spinor1d can serve the points in any order once
 * read_eigenvalues1d has loaded that table or the solves have filled it. Open spinor files sit in
 * a map by handle, which open_spinor1d fills and the record routines look up. Array sizes come
 * from the counts in optics1d, so these have to stand before a file is opened.
 */
#include "optics/read_save_optics.hpp"

#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_files.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "in_out_unformatted/raw_records.hpp"
#include "input_parser/block_entries.hpp"
#include "optics/mod_generate_optics1d.hpp"
#include "optics/state_file_reader.hpp"
#include "output/field_text.hpp"

#include <bit>
#include <cerrno>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace sq3::read_and_save_optics {

namespace o1 = optics1d;
using cplx = std::complex<double>;

namespace {

// record_bytes is fixed when the file is opened and gives every offset: record r starts at byte (r
// - 1) * record_bytes. path is kept for the message of a failed write.
struct spinor_file {
    std::FILE* f = nullptr;
    long long record_bytes = 0;
    std::string path;
};
// Opening and closing change the map, while reading and writing records just look entries up.
// Threads may therefore write at the same time, as long as none of them opens or closes files
// meanwhile.
std::map<int, spinor_file> open_files; // by handle

// Hands reset to the run state during static initialisation. It stands after open_files, so the
// map that reset walks is constructed first.
const run_state::registrar registered{reset};

// No separator is added, so the directory has to end in one: "out/" and "a.dat" give "out/a.dat".
std::string in_directory(std::string_view directory, std::string_view name) {
    return std::string(fortran_text::trim(directory)) + std::string(name);
}

// Carrier 1 is electrons, 2 is holes. The cluster is the one named in optics1d at the moment of
// the call, so a change of num_quantumregion1d redirects all routines here.
quantum_solutions::kp_solution& states(int carrier) {
    auto& qcv = quantum_solutions::kpchargev[static_cast<std::size_t>(carrier - 1)].qcv;
    if (o1::num_quantumregion1d < 1 || o1::num_quantumregion1d > static_cast<int>(qcv.size())) {
        out::print(
            {"Error read_and_save_optics: no k.p states of the optics cluster ", o1::num_quantumregion1d});
        stop();
    }
    return at1(qcv, o1::num_quantumregion1d);
}

int n_points() {
    return gitter::dim_qrv(o1::num_quantumregion1d);
}

// Files hold little-endian words on every platform. A big-endian host moves byte b to place 7 - b,
// so the value 1 becomes 0x0100000000000000; applying this twice restores the value, which is why
// writing and reading share the function.
std::uint64_t little_endian(std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::big) {
        std::uint64_t r = 0;
        for (int b = 0; b < 8; ++b)
            r |= ((v >> (8 * b)) & 0xffu) << (8 * (7 - b));
        return r;
    }
    return v;
}

// The spinors spinor(c, p, j) (8 components, n grid points, M states) as
// the bytes of one record, and back.
template <class Spinor> void to_record(Spinor spinor, int n, int m, std::vector<unsigned char>& bytes) {
    // 128 bytes are 8 components of two 8-byte doubles. With 100 points and 12 states a record
    // takes 153,600 bytes. The long long factor comes first so that the whole product is formed in
    // 64 bits.
    bytes.resize(static_cast<std::size_t>(128LL * n * m));
    std::size_t at = 0;
    // The component runs fastest and the state slowest, so spinor(c, p, j) starts at byte 16 * ((c
    // - 1) + 8 * ((p - 1) + n * (j - 1))). from_record walks in the same order; a change here has
    // to be made there too.
    for (int j = 1; j <= m; ++j)
        for (int p = 1; p <= n; ++p)
            for (int c = 1; c <= 8; ++c) {
                const cplx v = spinor(c, p, j);
                for (double part : {v.real(), v.imag()}) {
                    const std::uint64_t u = little_endian(std::bit_cast<std::uint64_t>(part));
                    std::memcpy(bytes.data() + at, &u, 8);
                    at += 8;
                }
            }
}
// Expects at least 128 * n * m bytes and an array with room for m states; neither is tested here.
// memcpy is used because the byte buffer holds no double objects that could be read directly.
void from_record(const std::vector<unsigned char>& bytes, int n, int m, farray<cplx, 6>& s) {
    std::size_t at = 0;
    for (int j = 1; j <= m; ++j)
        for (int p = 1; p <= n; ++p)
            for (int c = 1; c <= 8; ++c) {
                double part[2];
                for (double& x : part) {
                    std::uint64_t u = 0;
                    std::memcpy(&u, bytes.data() + at, 8);
                    x = std::bit_cast<double>(little_endian(u));
                    at += 8;
                }
                s(c, p, j, 1, 1, 1) = cplx(part[0], part[1]);
            }
}

// Writes or reads record r of the file on a handle; false when it fails.
bool write_record(int unit, int r, const std::vector<unsigned char>& bytes) {
    // find does not insert, so an unknown handle leaves the map as it was. The size must equal the
    // record length exactly, because a longer block would run into the next record.
    const auto it = open_files.find(unit);
    if (it == open_files.end() || it->second.record_bytes != static_cast<long long>(bytes.size()) || r < 1)
        return false;
    std::FILE* f = it->second.f;
    // Cleared so that a value found after a failure stems from this write and not from an earlier
    // call.
    errno = 0;
    // The flush makes a full disk show up at the record concerned; buffered data could otherwise
    // fail much later, when the file is closed.
    return std::fseek(f, static_cast<long>((r - 1) * it->second.record_bytes), SEEK_SET) == 0 &&
           std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0;
}
bool read_record(int unit, int r, std::vector<unsigned char>& bytes) {
    const auto it = open_files.find(unit);
    if (it == open_files.end() || r < 1) return false;
    bytes.resize(static_cast<std::size_t>(it->second.record_bytes));
    std::FILE* f = it->second.f;
    // Seeking beyond the end of a file can succeed, so a missing or cut record is noticed by the
    // short fread, which gives false.
    return std::fseek(f, static_cast<long>((r - 1) * it->second.record_bytes), SEEK_SET) == 0 &&
           std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

// Eleven columns hold any 32-bit int, since -2147483648 has exactly eleven characters.
std::string int_line(int v) {
    return out::sformat("(1x,I11)", {v});
}
// Sixteen decimals after the leading digit make 17 significant digits, enough for a double to come
// back from the text unchanged.
std::string real_line(double v) {
    return out::sformat("(1x,ES25.16E3)", {v});
}

} // namespace

// Has to agree with the size that to_record produces, because write_record refuses a block of any
// other length.
long long spinor_record_bytes(int n, int m) {
    return 128LL * n * m;
}

void reset() {
    for (auto& [unit, file] : open_files)
        if (file.f) std::fclose(file.f);
    open_files.clear();
}

// Takes the same units and thread count as open_spinor1d to arrive at the same handles. Handles
// that are not open are passed over, so a carrier without a file or a second call does no harm.
void close_spinor1d(int unit_el, int unit_hl, int num_threads) {
    for (int t = 0; t < num_threads; ++t)
        for (const int unit : {unit_el + 2 * t, unit_hl + 2 * t}) {
            const auto it = open_files.find(unit);
            if (it == open_files.end()) continue;
            if (it->second.f) std::fclose(it->second.f);
            open_files.erase(it);
        }
}

void open_spinor1d(int unit_el, int unit_hl, std::string_view directory, int num_threads,
                   std::string_view mode) {
    if (mode != "read" && mode != "write") {
        out::print({"Error open_spinor1D: ReadOrWriteC ill-defined."});
        out::print({"ReadOrWriteC = ", std::string(fortran_text::trim(mode))});
        stop();
    }
    const int n = n_points();
    // Opens one file and enters it under its handle with the record length that follows from n and
    // m.
    auto open_one = [&](int unit, std::string_view carrier, int m, const quantum_solutions::kp_solution& s,
                        int t) {
        // A carrier without spinors or states gets no file and no handle. This is the normal case
        // for the electrons of a 6x6 model, for which no electron record is written or read
        // either.
        if (!s.spinorm.allocated() || n <= 0 || m <= 0) return;
        const std::string path = in_directory(directory, mod_generate_optics1d::spinor_file_name(carrier, t));
        std::FILE* f = nullptr;
        if (mode == "read") {
            f = std::fopen(path.c_str(), "rb");
        } else {
            // "r+b" keeps the contents and lets records be overwritten in place, but it fails when
            // the file does not exist. "w+b" creates the file and would empty an existing one,
            // hence the order.
            f = std::fopen(path.c_str(), "r+b"); // an existing file is reused
            if (!f) f = std::fopen(path.c_str(), "w+b");
        }
        if (!f) {
            out::print({"Error open_spinor1D: cannot open the spinor file " + path});
            stop();
        }
        auto& slot = open_files[unit];
        // A handle opened again gives up its earlier file here; overwriting the entry alone would
        // lose the stream without closing it.
        if (slot.f) std::fclose(slot.f);
        slot = {f, spinor_record_bytes(n, m), path};
    };
    // The step of 2 keeps the carriers apart when their units are neighbours: with 15 and 16,
    // thread 3 uses 21 for electrons and 22 for holes.
    for (int t = 0; t < num_threads; ++t) {
        open_one(unit_hl + 2 * t, "hl", o1::max_num_hl1d, states(2), t);
        open_one(unit_el + 2 * t, "el", o1::max_num_el1d, states(1), t);
    }
}

namespace {

// After the stop of a carrier without states: the state window of the
// optics input that holds none of them, with the count of each carrier.
void name_empty_state_window(std::string_view carrier) {
    out::line(" The optics state window, e-min-state = " + fortran_format::free_real(o1::e_min_states1d) +
              " to e-max-state = " + fortran_format::free_real(o1::e_max_states1d) + " [eV], holds no " +
              std::string(carrier) + " state at the first k point (" + std::to_string(o1::max_num_el1d) +
              " electron and " + std::to_string(o1::max_num_hl1d) + " hole states); it stands at:");
    for (const char* specifier : {"e-min-state", "e-max-state"}) {
        double value = 0.0;
        int line = 0;
        block_entries::count_given("$optical-absorption", block_entries::source::input_file, specifier, value,
                                   line);
        block_entries::place_lines(line, "$optical-absorption", specifier, block_entries::labels::compact);
    }
}

// Writes the spinors el(c, p, j) and hl(c, p, j) of the kept states as
// record `record` of the files of thread `thread`.
template <class Spinor>
void save_record(int unit_el, int unit_hl, int record, int thread, Spinor el, Spinor hl) {
    const int n = n_points();
    std::vector<unsigned char> bytes;
    // m is the largest number of states of any point and not the count of this one, so slots the
    // point does not fill are written as well and the record length stays constant.
    auto save = [&](int unit, Spinor spinor, int m) {
        bool ok = m > 0;
        if (ok) {
            to_record(spinor, n, m, bytes);
            ok = write_record(unit, record, bytes);
        }
        if (ok) return;
        // Taken before the messages, since printing may itself change errno.
        const int error = errno;
        out::print({"Error save_spinor1D: status /= 0"});
        out::print({"thread id     = ", thread});
        out::print({"unit_el_id    = ", unit_el + 2 * thread});
        out::print({"unit_hl_id    = ", unit_hl + 2 * thread});
        out::print({"record_index  = ", record});
        out::print({"max_Num_el1D  = ", o1::max_num_el1d});
        out::print({"max_Num_hl1D  = ", o1::max_num_hl1d});
        out::print({"status        = ", 1});
        // No states at all is a matter of the input window and not of the file, so the message
        // leads to the two window entries instead of a path.
        if (m <= 0) name_empty_state_window(unit == unit_el + 2 * thread ? "electron" : "hole");
        // A write that failed names its file (a full disk, a file-size limit).
        if (const auto it = open_files.find(unit); m > 0 && it != open_files.end())
            result_files::stop_unwritten("save_spinor1D", it->second.path, error);
        stop();
    };
    // Models other than 6x6 and 8x8 write nothing and return without a message.
    if (o1::kind_kp_opticsc != "6x6" && o1::kind_kp_opticsc != "8x8") return;
    save(unit_hl + 2 * thread, hl, o1::max_num_hl1d);
    if (o1::kind_kp_opticsc == "8x8") save(unit_el + 2 * thread, el, o1::max_num_el1d);
}

} // namespace

void save_spinor1d(int unit_el, int unit_hl, int record, int thread) {
    // Reads straight from the store through a pointer, without a copy of the array. The store
    // holds the spinors of one point, so this form is for a caller that has just filled it.
    const auto slot = [](int carrier) {
        const farray<cplx, 6>* s = &states(carrier).spinorm;
        return [s](int c, int p, int j) { return (*s)(c, p, j, 1, 1, 1); };
    };
    save_record(unit_el, unit_hl, record, thread, slot(1), slot(2));
}

void save_spinor1d(int unit_el, int unit_hl, int record, int thread, const farray<cplx, 3>& el,
                   const farray<cplx, 3>& hl) {
    // The lambda keeps the address of the caller's buffer, which is enough because save_record
    // finishes with it before this function returns. Threads with separate buffers can call this
    // at the same time.
    const auto buffer = [](const farray<cplx, 3>& b) {
        return [s = &b](int c, int p, int j) { return (*s)(c, p, j); };
    };
    save_record(unit_el, unit_hl, record, thread, buffer(el), buffer(hl));
}

void read_spinor1d(int unit_el, int unit_hl, int k) {
    // With the units 15 and 16, an entry of thread 2 and record 3 means record 3 on handle 20 for
    // the holes and on 19 for the electrons.
    const auto entry = o1::k_parallel_tablev(k);
    const int n = n_points();
    for (int c = 1; c <= 2; ++c) {
        auto& s = states(c).spinorm;
        // Clears the spinors of the point loaded before. For a 6x6 model no electron record
        // follows, so the electron array is left at zero.
        if (s.allocated()) std::fill(s.data(), s.data() + s.size(), cplx{});
    }
    std::vector<unsigned char> bytes;
    auto load = [&](int unit, int carrier, int m) {
        // A carrier without states ends in the same stop as a record that could not be read; the
        // two counts printed below tell the cases apart.
        if (m > 0 && read_record(unit, entry.record, bytes)) {
            from_record(bytes, n, m, states(carrier).spinorm);
            return;
        }
        out::print({"max_Num_el1D = ", o1::max_num_el1d});
        out::print({"max_Num_hl1D = ", o1::max_num_hl1d});
        out::print({"status = ", 1});
        stop("Error read_spinor1D: status/=0");
    };
    if (o1::kind_kp_opticsc != "6x6" && o1::kind_kp_opticsc != "8x8") return;
    load(unit_hl + 2 * entry.thread, 2, o1::max_num_hl1d);
    if (o1::kind_kp_opticsc == "8x8") load(unit_el + 2 * entry.thread, 1, o1::max_num_el1d);
}

// The reader relies on the order of the lines, so both functions must change together. After eight
// head lines come m values per k point and then one count per point: 50 points with 12 states make
// 8 + 600 + 50 = 658 lines.
void save_eigenvalues1d(std::string_view directory, int num_threads) {
    for (int c = 1; c <= 2; ++c) {
        const std::string path = in_directory(directory, c == 1 ? mod_generate_optics1d::eigenvalues_el_file
                                                                : mod_generate_optics1d::eigenvalues_hl_file);
        out::print({" Saving file: ", path});
        const auto& s = states(c);
        const int m = c == 1 ? o1::max_num_el1d : o1::max_num_hl1d;
        field_text::text_file f(path, "save_eigenvalues1D");
        f.line(int_line(num_threads));
        f.line(int_line(o1::num_quantumregion1d));
        f.line(" " + o1::kind_kp_opticsc);
        f.line(int_line(o1::num_k_points1d));
        f.line(real_line(o1::k_max_optics));
        f.line(real_line(o1::e_min_states1d));
        f.line(real_line(o1::e_max_states1d));
        f.line(int_line(m));
        // All m slots are written even where a point has fewer states; the counts that follow tell
        // how many of them are real.
        for (int k = 1; k <= o1::num_k_points1d; ++k)
            for (int j = 1; j <= m; ++j)
                f.line(real_line(s.eigenvaluesv(j, 1, 1, k)));
        for (int k = 1; k <= o1::num_k_points1d; ++k)
            f.line(int_line(s.num_ev_kparv(k)));
    }
    raw_records::record_writer w(in_directory(directory, k_table_file), "save_eigenvalues1D");
    w.int_record(o1::num_k_points1d);
    // Two 4-byte integers per point, so 50 points announce 400 bytes. The reader asks for the same
    // length.
    w.begin(8ULL * static_cast<std::uint64_t>(o1::num_k_points1d));
    for (int k = 1; k <= o1::num_k_points1d; ++k) {
        w.put_int(o1::k_parallel_tablev(k).thread);
        w.put_int(o1::k_parallel_tablev(k).record);
    }
    w.end();
}

// The head of each file overwrites the optics1d values, and the hole file is read last, so its
// values are the ones that stay. num_threads returns the number of spinor files per carrier, the
// count that open_spinor1d needs for reading.
void read_eigenvalues1d(std::string_view directory, int& num_threads) {
    for (int c = 1; c <= 2; ++c) {
        const std::string path = in_directory(directory, c == 1 ? mod_generate_optics1d::eigenvalues_el_file
                                                                : mod_generate_optics1d::eigenvalues_hl_file);
        out::print({"Reading in file: ", path});
        optics_state_file::record_reader r(path, "read_eigenvalues1D");
        num_threads = r.integer("number of spinor files");
        o1::num_quantumregion1d = r.integer("quantum cluster number");
        o1::kind_kp_opticsc = r.text("k.p model");
        o1::num_k_points1d = r.integer("number of k-parallel points");
        o1::k_max_optics = r.real("largest k-parallel");
        o1::e_min_states1d = r.real("lower end of the state energy window");
        o1::e_max_states1d = r.real("upper end of the state energy window");
        const int m = r.integer("number of states per point");
        out::print({"NumberOfThreadsForOutput = ", num_threads});
        out::print({"num_quantumregion1D      = ", o1::num_quantumregion1d});
        out::print({"kind_kp_OpticsC          = ", o1::kind_kp_opticsc});
        out::print({"NUM_K_POINTS1D           = ", o1::num_k_points1d});
        out::print({"K_MAX                    = ", o1::k_max_optics});
        out::print({"E_min_states1D           = ", o1::e_min_states1d});
        out::print({"E_max_states1D           = ", o1::e_max_states1d});
        out::print({"max_num                  = ", m});
        // Called after the cluster number has been read, so the states land in the cluster that
        // the file names.
        auto& s = states(c);
        // The store was sized from the header records; a file that
        // holds more is refused rather than read past the store.
        const bool sized = s.eigenvaluesv.allocated() && s.num_ev_kparv.allocated();
        // Extent 1 counts the states and extent 4 the k points; a store that is not allocated
        // counts as zero, so any file with content is refused.
        const int m_store = sized ? s.eigenvaluesv.extent(1) : 0;
        const int k_store = sized ? s.eigenvaluesv.extent(4) : 0;
        if (m > m_store || o1::num_k_points1d > k_store || m < 0 || o1::num_k_points1d < 0) {
            out::print({"Error read_eigenvalues1D: the file holds more than the k.p store."});
            out::print({"file                      = ", path});
            out::print({"states per point (file)   = ", m});
            out::print({"states per point (store)  = ", m_store});
            out::print({"k-parallel points (file)  = ", o1::num_k_points1d});
            out::print({"k-parallel points (store) = ", k_store});
            stop();
        }
        for (int k = 1; k <= o1::num_k_points1d; ++k)
            for (int j = 1; j <= m; ++j)
                s.eigenvaluesv(j, 1, 1, k) = r.real("eigenvalue");
        for (int k = 1; k <= o1::num_k_points1d; ++k) {
            const int count = r.integer("number of states of the point");
            // The count says how many of the m values just read are real, so one above m would
            // point at slots the file did not fill.
            if (count < 0 || count > m)
                r.fail("number of states of the point (at most " + std::to_string(m) + ")",
                       std::to_string(count));
            s.num_ev_kparv(k) = count;
        }
        (c == 1 ? o1::max_num_el1d : o1::max_num_hl1d) = m;
    }
    // The number of points is settled by now, both eigenvalue files having been read.
    o1::k_parallel_tablev.allocate({o1::num_k_points1d}, {});
    const std::string table = in_directory(directory, k_table_file);
    raw_records::record_reader rr(table, "read_eigenvalues1D");
    const int n_in = rr.int_record("number of k-parallel points");
    // The table carries its own number of points; a difference means it does not belong to these
    // eigenvalue files, and its entries would lead to the wrong records.
    if (n_in != o1::num_k_points1d) {
        out::print({"Eror read_eigenvalues1D: num_k_points1D_in /=  num_k_points1D"});
        out::print({"Relevant file: ", table});
        out::print({"                   num_k_points1D_in = ", n_in});
        out::print({"However, I expect: num_k_points1D    = ", o1::num_k_points1d});
        stop();
    }
    rr.begin("k-parallel table", 8ULL * static_cast<std::uint64_t>(n_in));
    // Thread first, then record, as save_eigenvalues1d wrote them; exchanged, they would still be
    // valid integers but point to other spinors.
    for (int k = 1; k <= n_in; ++k) {
        o1::k_parallel_tablev(k).thread = rr.get_int();
        o1::k_parallel_tablev(k).record = rr.get_int();
    }
    rr.end();
}

} // namespace sq3::read_and_save_optics
