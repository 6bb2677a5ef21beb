// Throughput of each analyser's computation over 64 MiB held in memory, and of the whole Select
// pass (open, one block, read, nine analysers) over a 256 MiB file.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "runner.h"

namespace {

const std::vector<BYTE>& data64MiB()
{
    static const std::vector<BYTE> data = [] {
        std::vector<BYTE> bytes(64u << 20);
        std::mt19937_64 random(20240601);
        for (size_t i = 0; i < bytes.size(); i += 8) {
            unsigned long long word = random();
            for (int k = 0; k < 8; k++)
                bytes[i + k] = (BYTE)(word >> (8 * k));
        }
        return bytes;
    }();
    return data;
}

void Crc32(benchmark::State& state)
{
    const std::vector<BYTE>& data = data64MiB();
    WCHAR text[RESULT_TEXT_SIZE];
    for (auto _ : state) {
        FormatCrc32Text(data.data(), data.size(), text, RESULT_TEXT_SIZE);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(Crc32)->Unit(benchmark::kMillisecond);

// The checksum as one table lookup per byte, the reference for the eight-byte data pass.
void Crc32OneLookupPerByte(benchmark::State& state)
{
    const std::vector<BYTE>& data = data64MiB();
    for (auto _ : state) {
        BuildCrcTable();
        DWORD crc = 0xFFFFFFFFu;
        for (BYTE v : data)
            crc = (crc >> 8) ^ g_crcTable[(crc ^ v) & 0xFF];
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(Crc32OneLookupPerByte)->Unit(benchmark::kMillisecond);

void Entropy(benchmark::State& state)
{
    const std::vector<BYTE>& data = data64MiB();
    WCHAR text[RESULT_TEXT_SIZE];
    for (auto _ : state) {
        FormatEntropyText(data.data(), data.size(), text, RESULT_TEXT_SIZE);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(Entropy)->Unit(benchmark::kMillisecond);

// One repeated byte value: every increment hits the same count.
void EntropyOneValue(benchmark::State& state)
{
    const std::vector<BYTE> data(64u << 20, 0);
    WCHAR text[RESULT_TEXT_SIZE];
    for (auto _ : state) {
        FormatEntropyText(data.data(), data.size(), text, RESULT_TEXT_SIZE);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(EntropyOneValue)->Unit(benchmark::kMillisecond);

void Digest(benchmark::State& state, ALG_ID algorithm)
{
    const std::vector<BYTE>& data = data64MiB();
    WCHAR text[DIGEST_TEXT_SIZE];
    for (auto _ : state) {
        if (FormatDigestText(algorithm, data.data(), data.size(), text, DIGEST_TEXT_SIZE) != 0)
            state.SkipWithError("the digest failed");
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK_CAPTURE(Digest, MD5, CALG_MD5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Digest, SHA1, CALG_SHA1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Digest, SHA256, CALG_SHA_256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Digest, SHA384, CALG_SHA_384)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Digest, SHA512, CALG_SHA_512)->Unit(benchmark::kMillisecond);

void WholePass(benchmark::State& state)
{
    static HWND dialog = bench::startHeadless();
    std::string bytes(256u << 20, '\0');
    const std::vector<BYTE>& sample = data64MiB();
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = (char)sample[i % sample.size()];
    static bench::SampleFile file(bytes);
    const std::wstring path = bench::wide(file.path());

    for (auto _ : state) {
        bench::analyse(dialog, path);
        if (bench::itemText(dialog, IDC_SIZE) != L"256 MB.")
            state.SkipWithError("the pass did not analyse the file");
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(WholePass)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
