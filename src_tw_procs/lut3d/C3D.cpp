/*
 * Stores a grid of nodes in one flat vector and keeps what look-ups have found out about its
 * values: a lattice index and cell buckets. Both are searched for on demand from const methods and
 * published through atomic flags. The pointer is written before its flag is released, so a thread
 * that acquires a set flag also sees the pointer. A set flag with a null pointer means that the
 * search found nothing and need not be repeated. Copies share the finds, moves take them along,
 * and resize() drops them.
 */
#include "lut3d/C3D.h"

#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include "lut3d/CellBuckets.h"
#include "lut3d/LatticeIndex.h"

namespace lut3d {

namespace {
// Finding a lattice is rare; one lock for every grid keeps the grid copyable.
std::mutex& latticeLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

C3D::C3D(const C3D& other)
    : sizeR_(other.sizeR_), sizeG_(other.sizeG_), sizeB_(other.sizeB_), store_(other.store_), spare_(other.spare_)
{
    share(other);
}

// What the other grid found on its values holds for the same values.
void C3D::share(const C3D& other)
{
    // Comes first, so that finds on the old values do not survive when the other grid has none to
    // hand over.
    forget();
    const bool lattice = other.latticeFound_.load(std::memory_order_acquire);
    const bool buckets = other.bucketsFound_.load(std::memory_order_acquire);
    if (lattice || buckets) {
        // A flag seen as set means its pointer is final. If the other grid finds something after
        // the flags were read, this copy just searches for itself later.
        std::lock_guard<std::mutex> guard(latticeLock());
        if (lattice) {
            lattice_ = other.lattice_;
            latticeFound_.store(true, std::memory_order_release);
        }
        if (buckets) {
            buckets_ = other.buckets_;
            bucketsFound_.store(true, std::memory_order_release);
        }
    }
}

C3D& C3D::operator=(const C3D& other)
{
    // Without this check, share() would forget the grid's own finds before copying them.
    if (this != &other) {
        sizeR_ = other.sizeR_;
        sizeG_ = other.sizeG_;
        sizeB_ = other.sizeB_;
        store_ = other.store_;
        spare_ = other.spare_;
        share(other);
    }
    return *this;
}

C3D::C3D(C3D&& other) noexcept { *this = std::move(other); }

C3D& C3D::operator=(C3D&& other) noexcept
{
    // No lock is taken, so neither grid may be in use by another thread during a move.
    if (this != &other) {
        sizeR_ = other.sizeR_;
        sizeG_ = other.sizeG_;
        sizeB_ = other.sizeB_;
        store_ = std::move(other.store_);
        spare_ = other.spare_;
        const bool found = other.latticeFound_.load(std::memory_order_acquire);
        const bool bucketsFound = other.bucketsFound_.load(std::memory_order_acquire);
        lattice_ = std::move(other.lattice_);
        buckets_ = std::move(other.buckets_);
        latticeFound_.store(found, std::memory_order_release);
        bucketsFound_.store(bucketsFound, std::memory_order_release);
        lookUps_.store(0, std::memory_order_relaxed);
        // The sizes go to zero together with the values, which leaves the source a valid empty
        // grid.
        other.sizeR_ = other.sizeG_ = other.sizeB_ = 0;
        other.store_.clear();
        other.lattice_.reset();
        other.buckets_.reset();
        other.forget();
    }
    return *this;
}

const LatticeIndex* C3D::findLattice() const
{
    std::lock_guard<std::mutex> guard(latticeLock());
    // Checked again under the lock, as another thread may have finished the search meanwhile. The
    // mutex already gives the ordering, so a relaxed load is enough.
    if (!latticeFound_.load(std::memory_order_relaxed)) {
        lattice_ = LatticeIndex::detect(*this);
        latticeFound_.store(true, std::memory_order_release);
    }
    return lattice_.get();
}

const CellBuckets* C3D::buckets() const
{
    if (bucketsFound_.load(std::memory_order_acquire)) {
        return buckets_.get();
    }
    // A lattice has a faster look-up of its own.
    const bool onLattice = lattice() != nullptr;
    // The build takes seconds on large grids: under this grid's own lock, so that its threads wait for the one
    // build while other grids and copies go on; only the result is handed over under the shared lock.
    std::lock_guard<std::mutex> build(buildLock_);
    // Threads that waited for the build find the flag set here and skip a second one.
    if (!bucketsFound_.load(std::memory_order_acquire)) {
        std::shared_ptr<const CellBuckets> built = onLattice ? nullptr : CellBuckets::build(*this);
        std::lock_guard<std::mutex> guard(latticeLock());
        buckets_ = std::move(built);
        bucketsFound_.store(true, std::memory_order_release);
    }
    return buckets_.get();
}

const CellBuckets* C3D::bucketsForLookUp() const
{
    if (bucketsFound_.load(std::memory_order_acquire)) {
        return buckets_.get();
    }
    // fetch_add returns the count before this call. With a limit of 3, calls one to three see 0, 1
    // and 2 and get null, and the fourth builds the buckets.
    if (lookUps_.fetch_add(1, std::memory_order_relaxed) < kLookUpsBeforeBuckets) {
        return nullptr;
    }
    return buckets();
}

void C3D::getsize(int& r, int& g, int& b) const
{
    r = sizeR_;
    g = sizeG_;
    b = sizeB_;
}

void C3D::resize(const int& r, const int& g, const int& b)
{
    if (r < 0 || g < 0 || b < 0) {
        throw std::invalid_argument("3D-LUT grid sizes must not be negative: " + std::to_string(r) + " x " +
                                    std::to_string(g) + " x " + std::to_string(b));
    }
    // The node count is formed in size_t and checked before anything is allocated.
    std::size_t nodes = static_cast<std::size_t>(r);
    bool fits = nodes <= kMaxNodes;
    for (int n : {g, b}) {
        // Dividing the limit avoids an overflowing product, and n == 0 is let through before the
        // division. With a limit of 100, 10 x 10 x 2 fails: 100 nodes exceed 100 / 2.
        fits = fits && (n == 0 || nodes <= kMaxNodes / static_cast<std::size_t>(n));
        nodes = fits ? nodes * static_cast<std::size_t>(n) : 0;
    }
    if (!fits) {
        throw std::length_error("3D-LUT grid too large: " + std::to_string(r) + " x " + std::to_string(g) + " x " +
                                std::to_string(b));
    }
    // Allocated before anything changes, so the grid keeps its old state if this throws.
    std::vector<double, HugePageAllocator<double>> fresh(nodes * kValuesPerNode, 0.0);
    forget();
    store_.swap(fresh);
    sizeR_ = r;
    sizeG_ = g;
    sizeB_ = b;
}

void C3D::setgird(const std::vector<double>& levels)
{
    if (levels.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error("too many 3D-LUT grid levels: " + std::to_string(levels.size()));
    }
    const int n = static_cast<int>(levels.size());
    resize(n, n, n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            for (int k = 0; k < n; ++k) {
                // Both triples of a node get its own levels: with levels 0, 0.5 and 1, node (0, 1,
                // 2) holds 0, 0.5, 1 twice.
                double* v = &store_[nodeNumber(i, j, k) * kValuesPerNode];
                v[0] = v[3] = levels[i];
                v[1] = v[4] = levels[j];
                v[2] = v[5] = levels[k];
            }
        }
    }
}

double& C3D::value(int i, int j, int k, std::size_t field)
{
    if (local::inout::OutOfRange(i, 0, sizeR_) || local::inout::OutOfRange(j, 0, sizeG_) ||
        local::inout::OutOfRange(k, 0, sizeB_)) {
        // Zeroed on each such call, so a value written through an earlier out-of-range reference
        // is not read back.
        spare_ = 0.0;
        return spare_;
    }
    return store_[nodeNumber(i, j, k) * kValuesPerNode + field];
}

} // namespace lut3d
