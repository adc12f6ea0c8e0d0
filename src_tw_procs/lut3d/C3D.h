// A 3D look-up-table grid whose nodes each carry an "in" and an "out" RGB triple.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "lut3d/HugePageAllocator.h"

namespace local {
namespace inout {
// True when value lies outside low <= value < high.
inline bool OutOfRange(int value, int low, int high) { return value < low || value >= high; }
} // namespace inout
} // namespace local

namespace lut3d {

class CellBuckets;
class LatticeIndex;

// The "in" colour says where a node sits, so a grid may sample colour space irregularly. Node (i, j, k) is
// number k + sizeB * (j + sizeG * i): blue runs fastest. An index outside the grid reaches a spare value
// that reads 0 and whose writes reach no node.
class C3D {
public:
    // Doubles per node: in R, G, B, then out R, G, B.
    static constexpr std::size_t kValuesPerNode = 6;

    C3D() = default;
    C3D(const C3D& other);
    C3D& operator=(const C3D& other);
    // The source is left without nodes.
    C3D(C3D&& other) noexcept;
    C3D& operator=(C3D&& other) noexcept;
    virtual ~C3D() = default;

    void getsize(int& r, int& g, int& b) const;

    // The most nodes a grid holds: 256 levels on every axis.
    static constexpr std::size_t kMaxNodes = 256u * 256u * 256u;

    // A new store of r x g x b nodes, all 0; earlier values are dropped. Negative sizes throw
    // std::invalid_argument and more than kMaxNodes nodes std::length_error; either way the grid keeps what it
    // had.
    void resize(const int& r, const int& g, const int& b);

    // An identity table on the levels: in = out = (levels[i], levels[j], levels[k]).
    void setgird(const std::vector<double>& levels);

    // A reference from these may change the node: look-ups find the lattice again after one is taken, so take a
    // fresh one after a look-up rather than writing through one taken before it.
    double& Rin(int i, int j, int k) { return changing(i, j, k, 0); }
    double& Gin(int i, int j, int k) { return changing(i, j, k, 1); }
    double& Bin(int i, int j, int k) { return changing(i, j, k, 2); }
    double& Rout(int i, int j, int k) { return changing(i, j, k, 3); }
    double& Gout(int i, int j, int k) { return changing(i, j, k, 4); }
    double& Bout(int i, int j, int k) { return changing(i, j, k, 5); }

    // The six values of node (i, j, k), which must lie inside the grid; for loops that checked their
    // bounds once.
    const double* node(int i, int j, int k) const { return &store_[nodeNumber(i, j, k) * kValuesPerNode]; }

    // The lattice the grid's "in" values form, with a copy of the "out" values, found once after the grid last
    // changed; null when they form none.
    // Safe to call from several threads while nothing writes the grid.
    const LatticeIndex* lattice() const
    {
        return latticeFound_.load(std::memory_order_acquire) ? lattice_.get() : findLattice();
    }

    // The buckets that look up a grid whose "in" values form no lattice, built once after the grid last
    // changed; null on a lattice and where none can be built. Safe to call from several threads while nothing
    // writes the grid.
    const CellBuckets* buckets() const;
    // The same for one look-up: null (the plain scan answers) until the grid has been looked up often enough
    // since it last changed to repay building them.
    const CellBuckets* bucketsForLookUp() const;

    // Look-ups since the last change after which the buckets are built.
    static constexpr unsigned kLookUpsBeforeBuckets = 64;

private:
    std::size_t nodeNumber(int i, int j, int k) const
    {
        return static_cast<std::size_t>(k) +
               static_cast<std::size_t>(sizeB_) *
                   (static_cast<std::size_t>(j) + static_cast<std::size_t>(sizeG_) * static_cast<std::size_t>(i));
    }
    double& value(int i, int j, int k, std::size_t field);
    // lattice() the first time after a change: found under the lock all grids share.
    const LatticeIndex* findLattice() const;
    // Drops what was found on the values.
    void forget()
    {
        latticeFound_.store(false, std::memory_order_relaxed);
        bucketsFound_.store(false, std::memory_order_relaxed);
        lookUps_.store(0, std::memory_order_relaxed);
    }
    void share(const C3D& other);
    double& changing(int i, int j, int k, std::size_t field)
    {
        forget();
        return value(i, j, k, field);
    }

    int sizeR_ = 0;
    int sizeG_ = 0;
    int sizeB_ = 0;
    // Look-ups read the nodes at random: on large grids they sit on huge pages.
    std::vector<double, HugePageAllocator<double>> store_;
    double spare_ = 0.0;
    // Immutable once found and shared by copies.
    mutable std::shared_ptr<const LatticeIndex> lattice_;
    mutable std::atomic<bool> latticeFound_{false};
    mutable std::shared_ptr<const CellBuckets> buckets_;
    mutable std::atomic<bool> bucketsFound_{false};
    mutable std::atomic<unsigned> lookUps_{0};
    // Held while this grid builds its buckets (a copy or a move gets a lock of its own).
    mutable std::mutex buildLock_;
};

} // namespace lut3d
