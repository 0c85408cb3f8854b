/*
 * Sets the coefficients and evaluates the tan fits by Horner's rule in v squared, finishing with
 * the pi term times v.
 */
#include "OnePoleLowPass.h"

namespace
{
    constexpr float pi = 3.1415927f;

    // The fitted odd polynomials of tan(pi v), highest power first.
    constexpr float shortFit[] = { 55.787388f, 10.108047f };
    constexpr float preciseFit[] = { 2799.8835f, 86.462036f, 161.2053f, 40.8207f, 10.335365f };
}

void OnePoleLowPass::setCoefficient (float newG)
{
    g = newG;
    a = 1.0f / (1.0f + newG);
}

void OnePoleLowPass::setCoefficients (float newG, float newA)
{
    g = newG;
    a = newA;
}

float OnePoleLowPass::approximateTan (float v)
{
    const auto v2 = v * v;
    // For v = 0.1: ((0.558 + 10.108) x 0.01 + 3.1416) x 0.1 = 0.3248, against tan(0.1 pi) =
    // 0.3249.
    return ((shortFit[0] * v2 + shortFit[1]) * v2 + pi) * v;
}

float OnePoleLowPass::approximateTanPrecise (float v)
{
    const auto v2 = v * v;
    auto sum = preciseFit[0];

    for (int i = 1; i < 5; ++i)
        sum = sum * v2 + preciseFit[i];

    return (sum * v2 + pi) * v;
}
