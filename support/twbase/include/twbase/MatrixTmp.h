// Small dense matrix of the procs plug-in's and the sequence library's colour arithmetic (3x3 matrices, 3x1 vectors).
#pragma once

#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "twbase/twerror_exception.h"
#include "vora/ErrorCode.h"

template <typename T>
class matrixtmp {
public:
    matrixtmp(short rows, short cols) : rows_(rows), cols_(cols), elements_(nullptr) { allocate(); }

    // values: rows x cols elements, row-major.
    matrixtmp(const T* values, short rows, short cols) : rows_(rows), cols_(cols), elements_(nullptr)
    {
        allocate();
        for (short i = 0; i < rows_; ++i)
            for (short j = 0; j < cols_; ++j)
                *elements_[i][j] = values[i * cols_ + j];
    }

    matrixtmp(const matrixtmp& other) : rows_(other.rows_), cols_(other.cols_), elements_(nullptr)
    {
        allocate();
        copyElementsFrom(other);
    }

    ~matrixtmp() { release(); }

    matrixtmp& operator=(const matrixtmp& other)
    {
        if (this == &other)
            return *this;
        // Build the copy first so a failed allocation leaves this matrix as it was.
        matrixtmp copy(other);
        swap(copy);
        return *this;
    }

    // Matrix product; a copy of the left operand when the inner dimensions differ.
    matrixtmp operator*(const matrixtmp& b) const
    {
        if (cols_ != b.rows_)
            return *this;
        matrixtmp r(rows_, b.cols_);
        for (short i = 0; i < rows_; ++i) {
            for (short j = 0; j < b.cols_; ++j) {
                T sum = 0.0;
                for (short k = 0; k < cols_; ++k)
                    sum += at(i, k) * b.at(k, j);
                r.at(i, j) = sum;
            }
        }
        return r;
    }

    matrixtmp operator*(const T& scalar) const
    {
        matrixtmp r(*this);
        for (short i = 0; i < rows_; ++i)
            for (short j = 0; j < cols_; ++j)
                r.at(i, j) *= scalar;
        return r;
    }

    // Inverse by Gauss-Jordan elimination with partial pivoting. A non-square
    // operand gives a copy of itself; a singular one throws twerror_exception
    // vora::kErrorInvalidArgument, so no caller goes on with the operand as if it were the inverse.
    // Singular means a pivot no larger than the rounding noise of the operand
    // (n * epsilon * its largest element): a matrix that is singular but for
    // rounding would otherwise give an "inverse" of noise-sized pivots.
    matrixtmp operator~() const
    {
        if (rows_ != cols_)
            return *this;
        const short n = rows_;
        T largest = 0.0;
        for (short i = 0; i < n; ++i)
            for (short j = 0; j < n; ++j)
                if (std::fabs(at(i, j)) > largest)
                    largest = std::fabs(at(i, j));
        const T noise = static_cast<T>(n) * std::numeric_limits<T>::epsilon() * largest;
        matrixtmp a(*this);
        matrixtmp b(n, n);
        for (short i = 0; i < n; ++i)
            b.at(i, i) = 1.0;

        for (short i = 0; i < n; ++i) {
            short p = i;
            T best = std::fabs(a.at(i, i));
            for (short r = static_cast<short>(i + 1); r < n; ++r) {
                // Strictly larger only: the first of equal pivots wins.
                if (std::fabs(a.at(r, i)) > best) {
                    best = std::fabs(a.at(r, i));
                    p = r;
                }
            }
            if (best <= noise)
                throw twerror_exception(vora::kErrorInvalidArgument);
            if (p != i) {
                std::swap(a.elements_[i], a.elements_[p]);
                std::swap(b.elements_[i], b.elements_[p]);
            }
            const T f = 1.0 / a.at(i, i);
            for (short j = 0; j < n; ++j) {
                a.at(i, j) *= f;
                b.at(i, j) *= f;
            }
            for (short l = 0; l < n; ++l) {
                if (l == i)
                    continue;
                const T g = a.at(l, i);
                for (short j = 0; j < n; ++j) {
                    a.at(l, j) -= g * a.at(i, j);
                    b.at(l, j) -= g * b.at(i, j);
                }
            }
        }
        return b;
    }

    // Same shape and every element equal (exactly; NaN is never equal).
    bool operator==(const matrixtmp& other) const
    {
        if (rows_ != other.rows_ || cols_ != other.cols_)
            return false;
        for (short i = 0; i < rows_; ++i)
            for (short j = 0; j < cols_; ++j)
                if (!(at(i, j) == other.at(i, j)))
                    return false;
        return true;
    }

    // Scales every element by x / (largest row sum, at least 0). On a 3x1
    // vector this makes the largest component x.
    bool normalize(T x)
    {
        if (rows_ <= 0)
            return true;
        T m = 0.0;
        for (short i = 0; i < rows_; ++i) {
            T sum = 0.0;
            for (short j = 0; j < cols_; ++j)
                sum += at(i, j);
            if (sum > m)
                m = sum;
        }
        const T factor = x / m;
        for (short i = 0; i < rows_; ++i)
            for (short j = 0; j < cols_; ++j)
                at(i, j) *= factor;
        return true;
    }

    // Writes rows x cols elements row-major; false and nothing written when n is too small.
    bool copyToArray(T* out, unsigned long n) const
    {
        const unsigned long count = static_cast<unsigned long>(rows_) * static_cast<unsigned long>(cols_);
        if (n < count)
            return false;
        for (short i = 0; i < rows_; ++i)
            for (short j = 0; j < cols_; ++j)
                out[i * cols_ + j] = at(i, j);
        return true;
    }

private:
    T& at(short i, short j) { return *elements_[i][j]; }
    const T& at(short i, short j) const { return *elements_[i][j]; }

    // Every element is its own allocation. A negative dimension fails with
    // std::bad_alloc (std::bad_array_new_length); a partial allocation is undone.
    void allocate()
    {
        if (rows_ < 0 || cols_ < 0)
            throw std::bad_array_new_length();
        elements_ = new T**[rows_]();
        try {
            for (short i = 0; i < rows_; ++i) {
                elements_[i] = new T*[cols_]();
                for (short j = 0; j < cols_; ++j)
                    elements_[i][j] = new T(0.0);
            }
        } catch (...) {
            release();
            throw;
        }
    }

    void release()
    {
        if (!elements_)
            return;
        for (short i = 0; i < rows_; ++i) {
            if (!elements_[i])
                continue;
            for (short j = 0; j < cols_; ++j)
                delete elements_[i][j];
            delete[] elements_[i];
        }
        delete[] elements_;
        elements_ = nullptr;
    }

    void copyElementsFrom(const matrixtmp& other)
    {
        for (short i = 0; i < rows_; ++i)
            for (short j = 0; j < cols_; ++j)
                at(i, j) = other.at(i, j);
    }

    void swap(matrixtmp& other) noexcept
    {
        std::swap(rows_, other.rows_);
        std::swap(cols_, other.cols_);
        std::swap(elements_, other.elements_);
    }

    short rows_;
    short cols_;
    T*** elements_;
};
