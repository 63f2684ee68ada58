/*
 * Tests linked lists of matrix elements, complex and real, from insertion through counting and
 * transfer to deletion. A list is started by an init call and grown node by node, which updates
 * the counters in linkedlistv(1). Those counters then size the target, a full or banded array or a
 * row-indexed sparse store, before the list is copied into it. Because counters and sparse stores
 * are global, the fixture resets them around each test. Printed messages are checked through
 * out::capture, and fatal errors as stop_exception.
 */
#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"

#include <gtest/gtest.h>

#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace sq3;
using namespace sq3::linkedlist_matrixelements;
using cd = std::complex<double>;

class MatrixElementLists : public ::testing::Test {
  public:
    // The reset comes first so that nothing from an earlier test survives into the fresh tables.
    // Entry 1 is the one used throughout.
    void SetUp() override {
        run_state::reset_all();
        allocatelinkedlist(1, 1);
        sparse_matrix_real::allocatesparse_real(1, 1);
        sparse_matrix::allocatesparse(1, 1);
    }
    void TearDown() override { run_state::reset_all(); }

    struct triple {
        int row, column;
        cd value;
    };
    // The upper triangle of a 3x3 tridiagonal matrix, row by row.
    std::vector<triple> tridiagonal{
        {1, 1, 2.0}, {1, 2, cd(0, 1)}, {2, 2, 2.0}, {2, 3, cd(0, 1)}, {3, 3, 3.0}};

    // head owns the chain, while tail is a plain pointer to the last node and owns nothing.
    std::unique_ptr<element_complex> head;
    element_complex* tail = nullptr;
    // Can be called repeatedly in one test, because init_list_c starts the list and its counters
    // again. The diagonal flag and max_diagonal are set before the first insertion, as the
    // insertions read or update them.
    void build(const std::vector<triple>& ts, bool count_diagonal) {
        linkedlistv(1).count_diagonall = count_diagonal;
        linkedlistv(1).max_diagonal = 0;
        init_list_c(head, tail, 1);
        for (const auto& t : ts)
            add_new_c(std::make_unique<element_complex>(t.value, t.row, t.column), head, tail, 1);
    }
};

TEST_F(MatrixElementLists, CountersAndMemoryAdvice) {
    for (bool count_diagonal : {true, false}) {
        build(tridiagonal, count_diagonal);
        EXPECT_EQ(linkedlistv(1).num_elements, 5);
        EXPECT_EQ(linkedlistv(1).num_offdiag, 2);
        // The entries (1, 2) and (2, 3) lie furthest out, with column - row = 1. Without the flag
        // the 0 set by build must stay, even though the first pass left a 1.
        EXPECT_EQ(linkedlistv(1).max_diagonal, count_diagonal ? 1 : 0);
    }
    out::capture cap;
    count_whole_list_c(head.get());
    EXPECT_NE(cap.str().find(" Use $numeric-control\n      discretize-only-once = no  ! (default: 'yes')\n"
                             " if this is too much for your computer.\n"),
              std::string::npos);
    // An empty list is reported as text and does not throw. cap also still holds the advice
    // printed above, hence the search for a substring.
    count_whole_list_r(nullptr);
    EXPECT_NE(cap.str().find("count_whole_list: Linked list (for storage of sparse matrix) is empty."),
              std::string::npos);
}

TEST_F(MatrixElementLists, FullAndBandedArrays) {
    build(tridiagonal, true);
    // The filler 9 + 9i differs from every expected value, so a place the transfer forgot to clear
    // would show. The band needs max_diagonal + 1 = 2 rows.
    farray<cd, 2> full({3, 3}, cd(9, 9)), band({2, 3}, cd(9, 9));
    put_list_into_full_matrix(head.get(), "full", 1, full);
    // The kind is accepted with blanks around it.
    put_list_into_full_matrix(head.get(), "  banded ", 1, band);
    EXPECT_EQ(full(2, 3), cd(0, 1));
    EXPECT_EQ(full(3, 2), cd(0, 0)); // only the upper triangle, the rest cleared
    EXPECT_EQ(full(3, 3), cd(3, 0));
    // Element (i, j) lands in band row 2 + i - j of column j: (2, 3) goes to (1, 3), and the
    // diagonal (3, 3) to (2, 3). Place (1, 1) matches no element and is cleared.
    EXPECT_EQ(band(1, 3), cd(0, 1));
    EXPECT_EQ(band(2, 3), cd(3, 0));
    EXPECT_EQ(band(1, 1), cd(0, 0));
    EXPECT_EQ(band(2, 1), cd(2, 0));
}

TEST_F(MatrixElementLists, TransfersToTheSparseStores) {
    // Complex: the tiny imaginary part of a diagonal is cleared.
    auto ts = tridiagonal;
    // An imaginary part of 1e-13 is dropped as rounding, whereas the -1e-6 of the error test stops
    // the run.
    ts[0].value = cd(2, 1e-13);
    build(ts, false);
    {
        out::capture cap;
        sparse_matrix_rout::setup_sparse_matrix(3, linkedlistv(1).num_offdiag, 1);
        put_list_into_sparse_matrix_c(head.get(), true, 1);
        sparse_matrix_rout::check_sparse_matrix(sparse_matrix::sparsev(1).ija);
    }
    // Three diagonal values come first, then one spare place, then the off-diagonal values row by
    // row: 3 + 1 + 2 = 6 entries.
    EXPECT_EQ(sparse_matrix::sparsev(1).sa, (std::vector<cd>{2, 2, 3, 0, cd(0, 1), cd(0, 1)}));
    // Real, general, in reverse row order through unrestricted insertion.
    std::unique_ptr<element> rhead;
    element* rtail = nullptr;
    init_list_r(rhead, rtail, 1);
    for (auto [r, c, v] :
         std::vector<std::tuple<int, int, double>>{{3, 2, 32}, {2, 1, 21}, {1, 2, 12}, {1, 1, 1}})
        add_new_r(std::make_unique<element>(v, r, c), rhead, rtail, 1);
    out::capture cap;
    // The count comes from the same linkedlistv(1) that served the complex list, restarted by
    // init_list_r.
    sparse_matrix_rout_real::setup_sparse_matrix_real(3, linkedlistv(1).num_offdiag, 1);
    put_list_into_sparse_matrix_r(rhead.get(), false, 1);
    // The first four entries are row starts: row 1 at 5, row 2 at 6, row 3 at 7, and 8 as the end.
    // The columns 2, 1, 2 follow, sorted by row although row 3 was inserted first.
    EXPECT_EQ(sparse_matrix_real::sparsev(1).ija, (std::vector<int>{5, 6, 7, 8, 2, 1, 2}));
    EXPECT_EQ(sparse_matrix_real::sparsev(1).sa, (std::vector<double>{1, 0, 0, 0, 12, 21, 32}));
}

TEST_F(MatrixElementLists, ErrorsAndEmptyLists) {
    auto ts = tridiagonal;
    ts[2].value = cd(2, -1e-6);
    struct row {
        const char* name;
        // The lambdas reach the fixture through a base-class reference, which works because its
        // members are public; protected ones would not be accessible this way.
        std::function<void(MatrixElementLists&)> f;
        const char* text;
    };
    farray<cd, 2> m({3, 3});
    const std::vector<row> rows = {
        {"complex diagonal, sparse",
         [&](MatrixElementLists& t) {
             t.build(ts, false);
             sparse_matrix_rout::setup_sparse_matrix(3, 2, 1);
             put_list_into_sparse_matrix_c(t.head.get(), true, 1);
         },
         "Error put_list_into_sparse_matrix_c: Complex diagonal element."},
        {"complex diagonal, full",
         [&](MatrixElementLists& t) {
             t.build(ts, false);
             put_list_into_full_matrix(t.head.get(), "full", 1, m);
         },
         "Error put_list_into_full_matrix: Complex diagonal element."},
        {"unknown kind",
         [&](MatrixElementLists& t) {
             t.build(tridiagonal, false);
             put_list_into_full_matrix(t.head.get(), "dense", 1, m);
         },
         "Error put_list_into_full_matrix: kind_of_matrixC ill-defined.\n kind_of_matrixC = dense"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        out::capture cap;
        EXPECT_THROW(r.f(*this), stop_exception);
        EXPECT_NE(cap.str().find(r.text), std::string::npos) << cap.str();
    }
    out::capture cap;
    init_list_c(head, tail, 1);
    // The empty list is noticed before the kind is judged: "dense", which stops the run for a
    // filled list, here only prints a message.
    put_list_into_full_matrix(nullptr, "dense", 1, m);
    EXPECT_EQ(cap.str(), " Error put_list_into_full_matrix: Linked list (for storage of matrix) is empty.\n"
                         " kind_of_matrixC = dense\n");
}

TEST_F(MatrixElementLists, DeletionEmptiesHeadAndTail) {
    build({{1, 1, 1.0}, {1, 2, 2.0}}, false);
    std::unique_ptr<element_complex> removed;
    delete_element_c(head, tail, removed, 1);
    EXPECT_EQ(removed->column, 1);
    // With one node left, head and tail meet on it.
    EXPECT_EQ(tail, head.get());
    delete_element_c(head, tail, removed, 1);
    EXPECT_EQ(removed->column, 2);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(tail, nullptr);
    // removed still owns the node of column 2 here, so the null below shows that deleting from an
    // empty list clears it.
    delete_element_c(head, tail, removed, 1);
    EXPECT_EQ(removed, nullptr);
    // The real list gives its nodes up in their order the same way.
    std::unique_ptr<element> rhead, rremoved;
    element* rtail = nullptr;
    init_list_r(rhead, rtail, 1);
    for (const auto& [r, c, v] : std::vector<std::tuple<int, int, double>>{{1, 1, 1.5}, {2, 3, -2.5}})
        add_new_r(std::make_unique<element>(v, r, c), rhead, rtail, 1);
    const struct {
        int row, column;
        double value;
        bool empty_after;
    } order[] = {{1, 1, 1.5, false}, {2, 3, -2.5, true}};
    for (const auto& o : order) {
        delete_element_r(rhead, rtail, rremoved, 1);
        // A null node must end the test here, as the next lines dereference it.
        ASSERT_NE(rremoved, nullptr);
        EXPECT_EQ(rremoved->row, o.row);
        EXPECT_EQ(rremoved->column, o.column);
        EXPECT_EQ(rremoved->value, o.value);
        EXPECT_EQ(rremoved->next, nullptr) << "the node leaves the list alone";
        EXPECT_EQ(rhead == nullptr, o.empty_after);
        EXPECT_EQ(rtail == nullptr, o.empty_after);
    }
    delete_element_r(rhead, rtail, rremoved, 1);
    EXPECT_EQ(rremoved, nullptr);
    // A long list is freed without deep recursion.
    std::vector<triple> many(1'000'000, {1, 1, 1.0});
    build(many, false);
    delete_whole_list_c(head, tail, 1);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(tail, nullptr);
    build(many, false);
    // Resetting head leaves tail untouched, pointing at a freed node, so this has to be the last
    // step that uses the list.
    head.reset(); // the destructor also frees iteratively
}

} // namespace
