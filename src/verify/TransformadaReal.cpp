/*
 * Wraps a pair of libavutil real transforms of one size, with work buffers allocated once and
 * reused. The power spectrum goes through the forward transform into these buffers, so its result
 * must be used or copied before the next call.
 */
#include "verify/TransformadaReal.h"

#include "platform/Errors.h"

#include <cstring>

extern "C" {
#include <libavutil/tx.h>
}

TransformadaReal::TransformadaReal(int Largo)
    : largo_(Largo),
      entrada_(size_t(Largo)),
      espectro_(size_t(Largo / 2 + 1)),
      potencias_(size_t(Largo / 2 + 1))
{
    const float escalaDirecta = 1.0f;
    const float escalaInversa = 1.0f / float(Largo);
    av_tx_fn directa = nullptr, inversa = nullptr;
    // Both contexts are freed here because the destructor does not run when a constructor throws;
    // uninit accepts one that was never created. The unaligned flag lets callers pass ordinary
    // vectors, which lack SIMD alignment.
    if (av_tx_init(&directa_, &directa, AV_TX_FLOAT_RDFT, 0, Largo, &escalaDirecta, AV_TX_UNALIGNED) < 0
        || av_tx_init(&inversa_, &inversa, AV_TX_FLOAT_RDFT, 1, Largo, &escalaInversa, AV_TX_UNALIGNED) < 0) {
        av_tx_uninit(&directa_);
        av_tx_uninit(&inversa_);
        throw EAssertionFailed(QStringLiteral("No se pudo preparar la transformada de %1 muestras").arg(Largo));
    }
    funcionDirecta_ = directa;
    funcionInversa_ = inversa;
}

TransformadaReal::~TransformadaReal()
{
    av_tx_uninit(&directa_);
    av_tx_uninit(&inversa_);
}

void TransformadaReal::directa(const float *Entrada, std::vector<std::complex<float>> &Espectro)
{
    std::memcpy(entrada_.data(), Entrada, sizeof(float) * size_t(largo_));  // the transform may use its input
    Espectro.resize(size_t(largo_ / 2 + 1));
    funcionDirecta_(directa_, Espectro.data(), entrada_.data(), sizeof(float));
}

void TransformadaReal::inversa(std::vector<std::complex<float>> &Espectro, std::vector<float> &Salida)
{
    Salida.resize(size_t(largo_) + 2);  // the transform may write two floats past the samples
    funcionInversa_(inversa_, Salida.data(), Espectro.data(), sizeof(std::complex<float>));
    Salida.resize(size_t(largo_));
}

const std::vector<float> &TransformadaReal::potencias(const float *Entrada)
{
    directa(Entrada, espectro_);
    for (size_t k = 0; k < espectro_.size(); ++k)
        potencias_[k] = std::norm(espectro_[k]);
    return potencias_;
}

int PotenciaDeDos(int n)
{
    // 300 gives 512 and 256 stays 256; 1 or less gives 1. Beyond 2^30 the doubling would overflow
    // an int, so n must not exceed that.
    int potencia = 1;
    while (potencia < n)
        potencia *= 2;
    return potencia;
}
