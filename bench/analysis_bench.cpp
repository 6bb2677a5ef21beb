// Throughput of each data analyser of the table over 64 MiB held in memory, and of the whole Select
// pass (open, the ring, the reads, every analyser) over a 256 MiB file.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "analysis/vdigests.h"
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

// One row of the table of data analysers over the 64 MiB, taken in one step.
void Analyser(benchmark::State& state, const DATA_ANALYSER* row, const std::vector<BYTE>* data)
{
    WCHAR text[DIGEST_TEXT_SIZE];
    for (auto _ : state) {
        ANALYSER_STATE running;
        DWORD status = BeginAnalyser(row, &running);
        if (status == 0)
            status = StepAnalyser(row, &running, data->data(), data->size());
        if (status == 0)
            status = FinishAnalyser(row, &running, text, DIGEST_TEXT_SIZE);
        if (status != 0)
            state.SkipWithError("the analyser failed");
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data->size());
}

// One verification-only digest over the 64 MiB, taken in one step.
void OwnDigest(benchmark::State& state, const VDIGEST* row)
{
    const std::vector<BYTE>& data = data64MiB();
    WCHAR text[VDIGEST_TEXT_SIZE];
    for (auto _ : state) {
        VDIGEST_STATE running;
        DWORD status = row->begin(&running);
        if (status == 0)
            status = row->step(&running, data.data(), data.size());
        if (status == 0)
            status = row->finish(&running, text, VDIGEST_TEXT_SIZE);
        if (status != 0)
            state.SkipWithError("the digest failed");
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}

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

int main(int argc, char** argv)
{
    // Each analyser by its name, over random bytes; the entropy also over one repeated value,
    // where every increment hits the same count.
    static const std::vector<BYTE> zeros(64u << 20, 0);
    for (const DATA_ANALYSER& row : g_dataAnalysers) {
        const std::string name = bench::narrow(row.name);
        benchmark::RegisterBenchmark(name.c_str(), Analyser, &row, &data64MiB())->Unit(benchmark::kMillisecond);
        if (row.field == IDC_ENTROPY)
            benchmark::RegisterBenchmark((name + " of one byte value").c_str(), Analyser, &row, &zeros)
                ->Unit(benchmark::kMillisecond);
    }
    for (const VDIGEST& row : g_vdigests) {
        const std::string name = "verification-only " + bench::narrow(row.name);
        benchmark::RegisterBenchmark(name.c_str(), OwnDigest, &row)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
