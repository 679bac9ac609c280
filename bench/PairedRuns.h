#pragma once

#include <QString>

#include <algorithm>
#include <cstddef>
#include <map>
#include <vector>

// Times of two sides measured in pairs: each repetition runs ours and then
// the reference back to back, so that both see the same load of the machine.
// Each side and the per-pair ratio are summarised by minimum, median and maximum.
struct Spread {
    double min = -1;
    double median = -1;
    double max = -1;

    static Spread of(std::vector<double> values) {
        if (values.empty())
            return {};
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
        return {values.front(), median, values.back()};
    }
};

struct PairedRuns {
    std::vector<double> ours;
    std::vector<double> reference;

    void add(double oursMs, double referenceMs) {
        ours.push_back(oursMs);
        reference.push_back(referenceMs);
    }
    Spread oursSpread() const { return Spread::of(ours); }
    Spread referenceSpread() const { return Spread::of(reference); }
    Spread ratioSpread() const {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < ours.size() && i < reference.size(); ++i)
            ratios.push_back(ours[i] / reference[i]);
        return Spread::of(ratios);
    }
};
