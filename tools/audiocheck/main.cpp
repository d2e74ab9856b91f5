// audiocheck: renders what the game plays and measures it against the
// figures its sound must reach.  Run from the repository root (the game's
// own file names, data/...); prints every figure beside its floor and exits
// 1 when one falls short.
//
// Effects are taken as the device gets them from play_sample at volume 255
// and pan 128, the music as libmodplug renders it with the game's settings,
// through the game's gain stage and the stream's voice (render.h).
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "itfile.h"
#include "measure.h"
#include "render.h"
#include "sound.h"
#include "structure.h"

namespace {

using measure::db;

// Each figure below its floor adds one here; main exits 1 when any did.
int shortfalls = 0;

// One figure beside its floor: "ok" or "SHORT" in front.
void figure(bool ok, const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::printf("  %-5s ", ok ? "ok" : "SHORT");
  std::vprintf(fmt, args);
  std::printf("\n");
  va_end(args);
  if (!ok) shortfalls++;
}

// --- Effects --------------------------------------------------------------------

const char *const effect_names[NUM_SAMPLES] = {"shoot",     "kill", "vanish", "teleport",
                                               "time-out", "reflector", "tick", "wreck"};

// One effect as rendered, measured over its active part only.
struct Effect {
  const char *name;
  measure::Active active;
  measure::Spectrum spectrum;  // of the active part
  double centroid_first_half, centroid_second_half;

  const measure::Band &band() const { return measure::main_band(spectrum); }
  // Its level in its main band, over the active part.
  double level() const { return db(spectrum.in(band().lo, band().hi) / static_cast<double>(active.frames)); }
  // db is given a power here, the squared RMS of the active part.
  double loudness() const { return db(active.rms * active.rms); }
};

Effect effect(int index) {
  measure::Signal x = render::effect(samplefilenames[index]);
  // The spectrum and the two centroids are filled in below, once the active part is known.
  Effect e{effect_names[index], measure::active_part(x), {}, 0, 0};
  e.spectrum = measure::whole(e.active.part);
  // The active part cut in two at its middle, for the sound's contour.
  const measure::Signal &p = e.active.part;
  // Leading and trailing exact zeros are left out so the halves split the part that sounds; with
  // the first nonzero value at 100 and the last before 300, the middle is at 200.
  auto first = std::find_if(p.begin(), p.end(), [](double v) { return v != 0; });
  auto last = std::find_if(p.rbegin(), p.rend(), [](double v) { return v != 0; }).base();
  auto middle = first + (last - first) / 2;
  // The ratio of these two is the contour: above 1, the sound brightens towards its end.
  e.centroid_first_half = measure::whole(measure::Signal(first, middle)).centroid();
  e.centroid_second_half = measure::whole(measure::Signal(middle, last)).centroid();
  return e;
}

// --- Music ----------------------------------------------------------------------

struct Piece {
  const char *file;
  const char *role;
  bool level;  // played during levels, under the effects
};
// The level flag picks which pieces the effects are measured against.
const Piece pieces[] = {
    {"data/Music-0.it", "title", false},
    {"data/Music-1.it", "odd levels", true},
    {"data/Music-2.it", "even levels", true},
};

struct Music {
  const Piece *piece;
  render::Music sound;
  itfile::Module module;
  measure::Spectrum spectrum;  // long-term, the mean of both channels
  // Mutable so the const loudest_tenth can keep what it has worked out, keyed by band centre.
  mutable std::map<double, double> loud;  // band centre -> loudest_tenth, once worked out

  // Where the loudest tenth of the music's 50 ms windows begins in a band:
  // the level that nine windows in ten stay under, in dB of full scale.
  double loudest_tenth(const measure::Band &band) const {
    auto it = loud.find(band.centre);
    if (it != loud.end()) return it->second;
    // The heard stereo signal band-passed, then cut into 50 ms windows (RATE / 20 frames), whose
    // 90th percentile level is kept.
    measure::Signal part = measure::band_passed(sound.heard, 2, band.lo, band.hi);
    return loud[band.centre] = measure::percentile(measure::window_levels(part, 2, measure::RATE / 20), 90);
  }
};

Music music(const Piece &p) {
  std::ifstream in(p.file, std::ios::binary);
  // An unreadable file gives an empty string, which itfile::read rejects by throwing.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Brace initialisation runs in order, so the render comes before the parse.
  Music m{&p, render::music(p.file), itfile::read(bytes), {}, {}};
  m.spectrum = measure::long_term(m.sound.heard, 2);
  return m;
}

// --- The report -------------------------------------------------------------------

void report_mixer() {
  std::printf("What the device gets\n");
  std::printf("  an effect (play_sample, volume 255, pan 128) at %.2f of its sample in each channel, raised to\n"
              "  %d Hz by linear interpolation; the music stream (volume 255, pan 128) at %.2f of the gain\n"
              "  stage's output, each channel in its own; the game's four voices.  The gain stage's knee begins\n"
              "  at a player sample of %d.\n\n",
              render::EFFECT_SCALE, measure::RATE, render::STREAM_SCALE, render::knee_start());
}

void report_effects(const std::vector<Effect> &effects, const std::vector<Music> &music) {
  // Only pieces played during levels are set against the effects.
  std::vector<const Music *> level_music;
  for (const Music &m : music)
    if (m.piece->level) level_music.push_back(&m);
  std::printf("Effects (levels in dB of full scale, over the active part: 10 ms windows within 40 dB of the loudest;\n"
              "the music in the effect's main octave band, the band holding most of its energy: its long-term\n"
              "level, and the level that the loudest tenth of its 50 ms windows reach)\n");
  std::printf("  %-10s %8s %9s %8s", "", "active", "main band", "level");
  // Adding 5 skips "data/", so "data/Music-1.it" prints as "Music-1.it".
  for (const Music *m : level_music) std::printf("  %-15s", m->piece->file + 5);
  std::printf(" %9s %8s\n", "centroid", "contour");
  for (const Effect &e : effects) {
    std::printf("  %-10s %8.1f %9s %8.1f", e.name, e.loudness(), e.band().name().c_str(), e.level());
    for (const Music *m : level_music)
      std::printf("  %5.1f / %5.1f  ", db(m->spectrum.in(e.band().lo, e.band().hi)), m->loudest_tenth(e.band()));
    std::printf(" %6.0f Hz %8.2f\n", e.spectrum.centroid(), e.centroid_second_half / e.centroid_first_half);
  }
  std::printf("  (contour: centroid of the second half of the active part over that of the first)\n");

  for (const Effect &e : effects) {
    for (const Music *m : level_music) {
      // An effect at -20 dB in its band over music at -28 dB there gives +8, which passes.
      double margin = e.level() - db(m->spectrum.in(e.band().lo, e.band().hi));
      figure(margin >= 6, "%-9s %+5.1f dB over %s in the %s band (floor +6)", e.name, margin, m->piece->file + 5,
             e.band().name().c_str());
    }
  }
  // The shot is heard most often, and over the music's loudest moments too.
  const Effect &shoot = effects[SND_SHOOT];
  for (const Music *m : level_music) {
    // A stricter test: the shot against the music's loud moments, not its long-term average.
    double margin = shoot.level() - m->loudest_tenth(shoot.band());
    figure(margin >= 6, "shoot     %+5.1f dB over the loudest tenth of %s's 50 ms windows in the %s band (floor +6)",
           margin, m->piece->file + 5, shoot.band().name().c_str());
  }
  const Effect &vanish = effects[SND_VANISH];
  figure(vanish.spectrum.share(300, 3000) >= 0.5, "vanish    %.0f%% of its energy in 300 Hz - 3 kHz (floor 50%%)",
         100 * vanish.spectrum.share(300, 3000));

  const Effect &kill = effects[SND_KILL];
  // Centroids of 2000 and 1000 Hz give +1 octave and pass; 700 against 1000 gives -0.51 and falls
  // short.
  double octaves = std::log2(kill.spectrum.centroid() / shoot.spectrum.centroid());
  figure(std::fabs(octaves) >= 1, "kill      centroid %.0f Hz, %+.2f octaves from the shot's %.0f Hz (floor 1 octave away)",
         kill.spectrum.centroid(), octaves, shoot.spectrum.centroid());
  double rise = kill.centroid_second_half / kill.centroid_first_half;
  // 1.12 is close to a whole tone, 2 to the power 2/12, about 1.122.
  figure(rise >= 1.12, "kill      rises: its second half %.2f times as bright as its first (floor 1.12, a whole tone)",
         rise);

  // The two ends of a try: a wreck is noise, the time-out a tune.
  const Effect &wreck = effects[SND_WRECK], &timeout = effects[SND_TIMEOUT];
  double wreck_flat = measure::flatness(wreck.spectrum, 100, 10000);
  double timeout_flat = measure::flatness(timeout.spectrum, 100, 10000);
  figure(wreck_flat >= 10 * timeout_flat,
         "wreck     spectral flatness %.3f, %.0f times the time-out's %.2g (floor 10 times: noise against a tune)",
         wreck_flat, wreck_flat / timeout_flat, timeout_flat);
  measure::ColourDistance apart = measure::colour_distance(wreck.spectrum, timeout.spectrum);
  figure(apart.db >= 10, "wreck     and time-out third-octave spectra %.1f dB apart at %s (floor 10 dB)", apart.db,
         apart.band ? apart.band->name().c_str() : "-");

  // Sentinels that any real level replaces.
  double loudest = -1e9, quietest = 1e9, loudest_other = -1e9;
  for (const Effect &e : effects) {
    loudest = std::max(loudest, e.loudness());
    quietest = std::min(quietest, e.loudness());
    // The time-out counts in the spread of all effects but not as the loudest other.
    if (&e != &timeout) loudest_other = std::max(loudest_other, e.loudness());
  }
  figure(loudest - quietest <= 3, "active RMS of all %d lies within %.1f dB (floor: within 3 dB)", NUM_SAMPLES,
         loudest - quietest);
  figure(timeout.loudness() - loudest_other <= 3, "time-out  %+.1f dB against the loudest other effect (at most +3)",
         timeout.loudness() - loudest_other);
  std::printf("\n");
}

void report_piece(const Music &m, const std::vector<const itfile::Module *> &others) {
  const itfile::Module &mod = m.module;
  std::printf("%s (%s): %s\n", m.piece->file, m.piece->role, mod.title.c_str());
  std::vector<double> levels = measure::second_levels(m.sound.heard);
  if (m.piece->level) {
    // Pieces for levels must meet these floors; the title piece only has them printed.
    figure(m.sound.seconds >= 100, "%.1f s before it loops (floor 100)", m.sound.seconds);
    figure(mod.orders.size() >= 18, "%zu orders (floor 18)", mod.orders.size());
    figure(structure::distinct_patterns(mod) >= 14, "%d distinct patterns (floor 14)", structure::distinct_patterns(mod));
  } else {
    std::printf("  %-5s %.1f s before it loops, %zu orders, %d distinct patterns\n", "", m.sound.seconds,
                mod.orders.size(), structure::distinct_patterns(mod));
  }
  // Dynamics: the piece breathes, and somewhere it drops right down.
  double spread = measure::percentile(levels, 90) - measure::percentile(levels, 10);
  figure(spread >= 6, "loudness spread of its seconds, 90th less 10th percentile: %.1f dB (floor 6)", spread);
  measure::QuietRun quiet = measure::longest_quiet_run(levels, 6);
  // A quiet run of at least 4 seconds counts only if the level comes back to the median
  // afterwards.
  figure(quiet.length >= 4 && quiet.returns,
         "breakdown: %d s from %d s at %.1f dB under the median second (floors 4 s, 6 dB), %s", quiet.length,
         quiet.start, quiet.below_median_db, quiet.returns ? "and a return to the median after it" : "no return");
  std::printf("  %-5s level: median second %.1f dB, loudest %.1f dB; second by second against the median:\n", "",
              measure::median(levels), levels.empty() ? 0.0 : *std::max_element(levels.begin(), levels.end()));
  for (size_t i = 0; i < levels.size(); i++)
    std::printf("%s%+3.0f", i % 20 ? " " : i ? "\n        " : "        ", levels[i] - measure::median(levels));
  std::printf("\n");

  std::map<int, int> bars = structure::distinct_drum_bars(mod);
  // A piece with no drum channels falls short here, and the loop below then prints nothing.
  figure(!bars.empty(), "%zu drum channels", bars.size());
  for (auto [ch, n] : bars) figure(n >= 6, "drum channel %d: %d distinct bars (floor 6)", ch + 1, n);
  structure::DrumBars grooves = structure::drum_bar_repeats(mod);
  // Any bar of drums the same as the bar before falls short.
  figure(grooves.repeats == 0, "grooves: of %d bars of drums, %d the same as the bar before (none allowed)", grooves.bars,
         grooves.repeats);

  structure::Voicings pads = structure::pad_voicings(mod);
  // With no chords the share is 0, which falls short of the 20% floor.
  double open = pads.chords ? static_cast<double>(pads.open) / pads.chords : 0;
  figure(pads.shapes.size() >= 4, "pads: %d voicings in %zu shapes (floor 4)", pads.chords, pads.shapes.size());
  figure(open >= 0.2 && open <= 0.8, "pads: %.0f%% of voicings spread wider than an octave (20%% - 80%%: open and close)",
         100 * open);
  figure(pads.mean_motion <= 2.5, "pads: a voice moves %.1f semitones from one voicing to the next, on average (at most 2.5)",
         pads.mean_motion);

  std::map<std::string, int> kinds = structure::effect_kinds(mod);
  std::string list;
  for (auto [kind, cells] : kinds) list += " " + kind + " x" + std::to_string(cells);
  figure(kinds.size() >= 3, "%zu kinds of effect command (floor 3):%s", kinds.size(), list.c_str());

  double centroid = m.spectrum.centroid(), high = m.spectrum.share(2000, 1e9);
  figure(centroid >= 1200 && centroid <= 2500, "spectral centroid %.0f Hz (1200 - 2500)", centroid);
  figure(high >= 0.10, "%.1f%% of the energy above 2 kHz (floor 10%%)", 100 * high);

  const int knee = render::knee_start();
  // Samples as the player gives them, before the gain stage, counted at or above the knee in
  // magnitude.
  long in_knee = std::count_if(m.sound.player.begin(), m.sound.player.end(), [&](short s) { return std::abs(s) >= knee; });
  // The max with 1 keeps an empty render from dividing by zero.
  double knee_share = static_cast<double>(in_knee) / static_cast<double>(std::max<size_t>(m.sound.player.size(), 1));
  figure(knee_share <= 0.01, "%.3f%% of samples in the gain stage's knee (at most 1%%)", 100 * knee_share);

  const itfile::Sample *kick = nullptr;
  for (const itfile::Sample &s : mod.samples)
    if (s.name.find("kick") != std::string::npos) kick = &s;
  if (!kick) {
    figure(false, "no sample named as a kick");
  } else {
    // c5speed / 100 frames is 10 ms at the sample's own rate: 441 frames at 44100, fewer if the
    // sample is shorter.
    size_t frames = std::min<size_t>(kick->data.size(), static_cast<size_t>(kick->c5speed / 100));
    measure::Spectrum start = measure::whole(measure::Signal(kick->data.begin(), kick->data.begin() + frames));
    // The sample's own rate stands for the device's: the kick plays at C-5.
    double share = start.share(1000.0 * measure::RATE / kick->c5speed, 1e9);
    figure(share >= 0.10, "kick: %.0f%% of its first 10 ms above 1 kHz (floor 10%%)", 100 * share);
  }
  // Samples this piece does not share with the other two.
  int unique = structure::unique_samples(mod, others);
  figure(unique >= 3, "%d of its %zu samples its own (floor 3)", unique, mod.samples.size());
  std::printf("\n");
}

// Each kind of drum sounds its own way in every piece: a sample that only
// differs in level or by a hair of tuning is the same drum.
void report_kits(const std::vector<Music> &music) {
  std::printf("Drum kits (each kind of drum, piece against piece: third-octave spectra, each against its own total,\n"
              "over the bands within 30 dB of its strongest; envelopes in 5 ms steps)\n");
  // Each pair of pieces once, the earlier against the later.
  for (size_t a = 0; a < music.size(); a++)
    for (size_t b = a + 1; b < music.size(); b++) {
      std::map<std::string, const itfile::Sample *> ka = structure::drums_by_kind(music[a].module),
                                                     kb = structure::drums_by_kind(music[b].module);
      for (auto [kind, sa] : ka) {
        auto it = kb.find(kind);
        // A kind of drum found in only one of the two pieces is not compared.
        if (it == kb.end()) continue;
        const itfile::Sample *sb = it->second;
        auto spectrum = [](const itfile::Sample *s) {
          measure::Spectrum sp = measure::whole(s->data);
          // Rescales the bins so frequencies are those the sample sounds at C-5.
          sp.bin_hz *= static_cast<double>(s->c5speed) / measure::RATE;  // its own rate at C-5
          return sp;
        };
        measure::ColourDistance d = measure::colour_distance(spectrum(sa), spectrum(sb));
        // c5speed / 200 frames is 5 ms at the sample's own rate.
        double r = measure::correlation(measure::envelope(sa->data, sa->c5speed / 200),
                                        measure::envelope(sb->data, sb->c5speed / 200));
        // Falls short when the spectra are close or the envelopes too alike; either is enough.
        figure(d.db >= 3 && r <= 0.95,
               "%-10s %s / %s: spectra %4.1f dB apart at %s (floor 3), envelopes correlate at %.2f (at most 0.95)",
               kind.c_str(), music[a].piece->role, music[b].piece->role, d.db, d.band ? d.band->name().c_str() : "-", r);
      }
    }
  std::printf("\n");
}

void report_harmony(const std::vector<Music> &music) {
  std::printf("Harmony (chord progressions the song messages declare, compared free of key)\n");
  std::vector<std::vector<structure::Progression>> all;
  for (const Music &m : music) {
    all.push_back(structure::progressions(m.module.message));
    std::set<std::string> forms;
    for (const structure::Progression &p : all.back()) forms.insert(p.form);
    // Falls short when a song message declares no progressions at all.
    figure(!forms.empty(), "%s declares %zu progressions, %zu different; the first: %s", m.piece->file,
           all.back().size(), forms.size(), all.back().empty() ? "-" : all.back().front().chords.c_str());
  }
  int shared = 0;
  for (size_t a = 0; a < all.size(); a++)
    for (size_t b = a + 1; b < all.size(); b++)
      for (const structure::Progression &p : all[a])
        for (const structure::Progression &q : all[b])
          if (p.form == q.form) {
            std::printf("        %s '%s' (%s) is %s '%s' (%s)\n", music[a].piece->file, p.section.c_str(),
                        p.chords.c_str(), music[b].piece->file, q.section.c_str(), q.chords.c_str());
            // Each matching pair counts, so one form shared three times counts three.
            shared++;
          }
  figure(shared == 0, "%d progressions shared between pieces (none allowed)", shared);
}

}  // namespace

int main(int argc, char **) {
  // Any argument at all is refused; the tool reads fixed file names.
  if (argc != 1) {
    std::fprintf(stderr, "usage: audiocheck   (from the repository root)\n");
    return 2;
  }
  try {
    std::vector<Music> music;
    // ::music names the function, which the local vector music hides.
    for (const Piece &p : pieces) music.push_back(::music(p));
    std::vector<Effect> effects;
    // Effects are pushed in sample order, so effects[SND_SHOOT] and the rest index them by sample
    // number.
    for (int i = 0; i < NUM_SAMPLES; i++) effects.push_back(effect(i));

    report_mixer();
    report_effects(effects, music);
    for (const Music &m : music) {
      std::vector<const itfile::Module *> others;
      for (const Music &o : music)
        if (&o != &m) others.push_back(&o.module);
      report_piece(m, others);
    }
    report_kits(music);
    report_harmony(music);
  } catch (const std::exception &e) {
    // A file that cannot be read stops the run here with 1, after whatever was already printed and
    // without the closing verdict.
    std::printf("audiocheck: %s\n", e.what());
    return 1;
  }
  std::printf("\n%s\n", shortfalls ? "SHORT of a floor" : "every figure reaches its floor");
  return shortfalls ? 1 : 0;
}
