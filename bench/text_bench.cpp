// Measuring text as a label's fitting does: the labels of the menu and an activity at the ten
// sizes a shrinking label tries, from the glyph cache, beside the same lines shaped by the font
// engine every time (as measuring was before glyphs were kept).
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/render/text.h"

namespace {

using namespace engine;

const char* const kLabels[] = {"Üniteler",
                               "Hayvanlar",
                               "Meyveler",
                               "Renkler",
                               "Okul",
                               "Aile",
                               "Hafıza Kartları",
                               "Eşleştir",
                               "Drone Avı",
                               "Söyle Bakalım",
                               "Hazır olunca başla!",
                               "Merhaba! Bu",
                               "Geç",
                               "grandmother",
                               "Toplam boyut 1,6 MB indirilsin mi?"};

std::vector<int> fittingSizes() {
    std::vector<int> px;
    float s = 72;
    for (int i = 0; i < 10; ++i, s *= 0.9f) px.push_back(int(s + 0.5f));
    return px;
}

void BM_MeasureLabelsFromGlyphCache(benchmark::State& state) {
    const std::vector<int> sizes = fittingSizes();
    if (!Fonts::get(FontStyle::Bold, sizes[0])) {
        state.SkipWithError("no font");
        return;
    }
    long sum = 0;
    for (auto _ : state)
        for (int px : sizes)
            for (const char* s : kLabels) sum += measureText(s, FontStyle::Bold, px);
    benchmark::DoNotOptimize(sum);
    state.counters["glyphCacheBytes"] = double(GlyphCache::instance().bytes());
}
BENCHMARK(BM_MeasureLabelsFromGlyphCache)->Unit(benchmark::kMicrosecond);

void BM_MeasureLabelsShapedEveryTime(benchmark::State& state) {
    const std::vector<int> sizes = fittingSizes();
    // A font per size, as the font engine alone would keep them (the game's fonts move
    // between sizes).
    std::vector<TTF_Font*> fonts;
    const std::string path = Fonts::path(FontStyle::Bold);
    for (int px : sizes) fonts.push_back(TTF_OpenFont(path.c_str(), px));
    if (!fonts[0]) {
        state.SkipWithError("no font");
        return;
    }
    long sum = 0;
    for (auto _ : state)
        for (TTF_Font* f : fonts)
            for (const char* s : kLabels) {
                int w = 0, h = 0;
                TTF_SizeUTF8(f, s, &w, &h);
                sum += w;
            }
    benchmark::DoNotOptimize(sum);
    for (TTF_Font* f : fonts)
        if (f) TTF_CloseFont(f);
}
BENCHMARK(BM_MeasureLabelsShapedEveryTime)->Unit(benchmark::kMicrosecond);

}  // namespace
