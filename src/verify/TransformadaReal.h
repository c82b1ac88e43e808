#pragma once
// A real-input FFT of one fixed size (FFmpeg's libavutil transforms), forward and back. Owns its
// context; not shared between threads.

#include <complex>
#include <vector>

struct AVTXContext;

class TransformadaReal {
public:
    explicit TransformadaReal(int Largo);  // Largo: a power of two
    ~TransformadaReal();
    TransformadaReal(const TransformadaReal &) = delete;
    TransformadaReal &operator=(const TransformadaReal &) = delete;

    int largo() const { return largo_; }
    // The Largo/2 + 1 complex values of the spectrum of Largo real samples.
    void directa(const float *Entrada, std::vector<std::complex<float>> &Espectro);
    // The Largo real samples whose spectrum is Espectro (scaled by 1/Largo). Espectro is overwritten.
    void inversa(std::vector<std::complex<float>> &Espectro, std::vector<float> &Salida);
    // The power of each of the Largo/2 + 1 bins (the returned buffer is reused by the next call).
    const std::vector<float> &potencias(const float *Entrada);

private:
    int largo_;
    AVTXContext *directa_ = nullptr;
    AVTXContext *inversa_ = nullptr;
    void (*funcionDirecta_)(AVTXContext *, void *, void *, long) = nullptr;
    void (*funcionInversa_)(AVTXContext *, void *, void *, long) = nullptr;
    std::vector<float> entrada_;
    std::vector<std::complex<float>> espectro_;
    std::vector<float> potencias_;
};

// The smallest power of two not below n.
int PotenciaDeDos(int n);
