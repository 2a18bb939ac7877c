/* A C99 host of the reentrant core (veldra/core.h).
 *
 * First, what a simulator does with one shot, using only the structs' defaults, veldra_shot,
 * veldra_path_at and the result list: the driver's carry equals the export's, a zero-filled
 * input is refused, a result of an older, shorter layout is written only to its size, and the
 * path sampled every millisecond runs without jumps through the block's points to rest.
 *
 * Then 8 threads compute different shots at once, each in its own workspace from malloc,
 * and every block must equal, byte for byte, the block VeldraDLL's CalculateTrajectory returns
 * for the same shot computed alone beforehand. The shots go through veldra_shot without a
 * surface, through veldra_shot with a ground phase (whose carry + roll must give its total) and
 * through veldra_shots in runs of 7, whose flights advance together.
 *
 * Built for Linux (pthreads) and for Windows (Windows threads), linking both libraries.
 * Exit status 0 when every check passes. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

#include "veldra/core.h"
#include "veldra/veldra.h"

#define THREADS 8
#define SHOTS 48
#define ROUNDS 3

#define RUN 7 /* shots of one veldra_shots call: one run of four lanes and a rest of three */

static veldra_shot_input inputs[SHOTS];
static float expected[SHOTS][VELDRA_CORE_BLOCK_FLOATS];

typedef struct worker {
  int index;
  int failures;
  char first_failure[200];
} worker;

static void note(worker *w, const char *what, int shot_index, double actual) {
  if (w->failures++ == 0) {
    sprintf(w->first_failure, "%s, shot %d (actual %.9g)", what, shot_index, actual);
  }
}

/* Shots that differ in every input, a spin below the 900 rpm floor among them. */
static void make_shots(void) {
  int i;
  for (i = 0; i < SHOTS; ++i) {
    veldra_launch *l = &inputs[i].launch;
    veldra_conditions *c = &inputs[i].conditions;
    inputs[i] = veldra_default_shot_input();
    l->ball_speed_mph = 60.0 + (i * 37) % 120;
    l->vla_deg = 5.0 + (i * 7) % 40;
    l->hla_deg = -6.0 + i % 13;
    l->spin_rpm = i % 11 == 0 ? 400.0 : 1500.0 + (i * 613) % 9000;
    l->spin_axis_deg = -25.0 + (i * 11) % 51;
    c->wind_speed_ft_s = (double)(i % 20);
    c->wind_direction_deg = (double)((i * 47) % 360);
    c->altitude_ft = (double)((i * 331) % 6000);
    c->temperature_f = 40.0 + (i * 13) % 60;
  }
}

/* The export's block of each shot, one at a time, as a host that follows its rules gets it. */
static void compute_expected(void) {
  int i;
  for (i = 0; i < SHOTS; ++i) {
    const veldra_launch *l = &inputs[i].launch;
    const veldra_conditions *c = &inputs[i].conditions;
    const float *block = CalculateTrajectory(l->ball_speed_mph, l->vla_deg, l->hla_deg, l->spin_rpm,
                                             0.0, c->wind_speed_ft_s, c->wind_direction_deg, 0.0,
                                             0.0, c->altitude_ft, c->temperature_f, 0.0, 0.0,
                                             l->spin_axis_deg);
    memcpy(expected[i], block, sizeof expected[i]);
  }
}

static void check_shot(worker *w, int s, int status, const float *block,
                       const veldra_shot_result *result) {
  if (status != VELDRA_OK) note(w, "status", s, status);
  if (memcmp(block, expected[s], sizeof expected[s]) != 0) {
    note(w, "block differs from the export's", s, block[VELDRA_SUMMARY_CARRY]);
  }
  if (result == NULL || status != VELDRA_OK) return;
  if (!result->ground.computed) note(w, "no ground phase", s, 0.0);
  if (result->carry_yd + result->ground.roll_yd != result->ground.total_yd) {
    note(w, "carry + roll != total", s, result->carry_yd + result->ground.roll_yd);
  }
  if (result->carry_yd != expected[s][VELDRA_SUMMARY_CARRY]) {
    note(w, "result carry is not the block's", s, result->carry_yd);
  }
}

static void run(worker *w) {
  void *workspace = malloc(veldra_workspace_size());
  float *blocks = (float *)malloc(sizeof(float) * VELDRA_CORE_BLOCK_FLOATS * RUN);
  veldra_surface fairway = veldra_default_surface();
  veldra_shot_result results[RUN];
  veldra_shot_input on_fairway[RUN];
  int statuses[RUN];
  int round, i, k;
  if (workspace == NULL || blocks == NULL) {
    note(w, "malloc failed", -1, 0.0);
    free(workspace);
    free(blocks);
    return;
  }
  if (veldra_workspace_prepare(workspace, veldra_workspace_size()) != VELDRA_OK) {
    note(w, "prepare", -1, 0.0);
  }
  for (k = 0; k < RUN; ++k) results[k] = veldra_default_shot_result();
  for (round = 0; round < ROUNDS; ++round) {
    /* Each thread starts at its own shot and walks all of them, so at any moment the threads
     * compute different shots. */
    for (i = 0; i < SHOTS; ++i) {
      const int s = (w->index * 5 + i) % SHOTS;
      if (round == 0) {
        check_shot(w, s, veldra_shot(workspace, &inputs[s], blocks, NULL), blocks, NULL);
      } else if (round == 1) {
        veldra_shot_input input = inputs[s];
        input.surface = &fairway;
        check_shot(w, s, veldra_shot(workspace, &input, blocks, &results[0]), blocks,
                   &results[0]);
      } else if (s + RUN <= SHOTS) {
        for (k = 0; k < RUN; ++k) {
          on_fairway[k] = inputs[s + k];
          on_fairway[k].surface = &fairway;
        }
        if (veldra_shots(workspace, RUN, on_fairway, blocks, results, statuses) != VELDRA_OK) {
          note(w, "veldra_shots status", s, 0.0);
        }
        for (k = 0; k < RUN; ++k) {
          check_shot(w, s + k, statuses[k], blocks + k * VELDRA_CORE_BLOCK_FLOATS, &results[k]);
        }
      }
    }
  }
  free(blocks);
  free(workspace);
}

/* A result of an older, shorter layout: the summary and nothing after it. */
typedef struct older_result {
  uint32_t struct_size;
  int landed;
  double carry_yd;
} older_result;

static double distance(const veldra_path_point *a, const veldra_path_point *b) {
  const double x = a->downrange_yd - b->downrange_yd, y = a->height_yd - b->height_yd,
               z = a->lateral_yd - b->lateral_yd;
  return sqrt(x * x + y * y + z * z);
}

static double speed_yd_s(const veldra_path_point *p) {
  return sqrt(p->downrange_velocity_yd_s * p->downrange_velocity_yd_s +
              p->height_velocity_yd_s * p->height_velocity_yd_s +
              p->lateral_velocity_yd_s * p->lateral_velocity_yd_s);
}

/* One shot as a simulator takes it; returns the number of failed checks. */
static int one_shot_host(void) {
  const double step_s = 0.001, slack = 1.05;
  const float *exported =
      CalculateTrajectory(167.0, 10.9, 0.0, 2600.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 75.0, 0.0, 0.0, 0.0);
  const float export_carry = exported[VELDRA_SUMMARY_CARRY];
  float block[VELDRA_CORE_BLOCK_FLOATS];
  void *workspace = malloc(veldra_workspace_size());
  veldra_surface fairway = veldra_default_surface();
  veldra_shot_input input = veldra_default_shot_input();
  veldra_shot_input zero;
  veldra_shot_result result = veldra_default_shot_result();
  veldra_path_point previous = veldra_default_path_point(), point = veldra_default_path_point();
  unsigned char older_memory[sizeof(older_result) + 16];
  older_result *older = (older_result *)older_memory;
  double t, value, carry = 0.0, total = 0.0, rest_downrange = 0.0;
  int i, failures = 0, k, names = 0;
  size_t b;
  if (workspace == NULL || veldra_workspace_prepare(workspace, veldra_workspace_size()) != VELDRA_OK) {
    printf("FAIL: no workspace\n");
    free(workspace);
    return 1;
  }
  input.launch.ball_speed_mph = 167.0;
  input.launch.vla_deg = 10.9;
  input.launch.spin_rpm = 2600.0;
  input.surface = &fairway;
  if (veldra_shot(workspace, &input, block, &result) != VELDRA_OK) {
    printf("FAIL: the driver's status\n");
    free(workspace);
    return 1;
  }
  /* The results by name, as a host shows them. */
  for (i = 0; veldra_result_field(i) != NULL; ++i, ++names) {
    const veldra_range *field = veldra_result_field(i);
    if (veldra_result_value(&result, i, &value) != VELDRA_OK) {
      printf("FAIL: result %s unreadable\n", field->name);
      ++failures;
    }
    if (strcmp(field->name, "carry_yd") == 0) carry = value;
    if (strcmp(field->name, "total_yd") == 0) total = value;
    if (strcmp(field->name, "rest_downrange_yd") == 0) rest_downrange = value;
  }
  if ((float)carry != export_carry) {
    printf("FAIL: carry %.9g against the export's %.9g\n", carry, export_carry);
    ++failures;
  }
  if (!(total > carry)) {
    printf("FAIL: total %.9g not beyond the carry\n", total);
    ++failures;
  }

  /* Structs filled without their defaults are refused, not flown at 0 F. */
  memset(&zero, 0, sizeof zero);
  if (veldra_shot(workspace, &zero, NULL, NULL) != VELDRA_ERROR_STRUCT_SIZE) {
    printf("FAIL: a zero-filled input was not refused\n");
    ++failures;
  }

  /* An older host's shorter result: written to its size, not a byte further. */
  memset(older_memory, 0x5A, sizeof older_memory);
  older->struct_size = sizeof(older_result);
  if (veldra_shot(workspace, &input, NULL, (veldra_shot_result *)older) != VELDRA_OK ||
      (float)older->carry_yd != export_carry || older->landed != 1) {
    printf("FAIL: the short result: carry %.9g\n", older->carry_yd);
    ++failures;
  }
  for (b = sizeof(older_result); b < sizeof older_memory; ++b) {
    if (older_memory[b] != 0x5A) {
      printf("FAIL: byte %u past the short result written\n", (unsigned)b);
      ++failures;
      break;
    }
  }

  /* The path every millisecond: through the block's points in flight, no jump, then at rest. */
  if (veldra_path_at(workspace, 0.0, &previous) != VELDRA_OK) ++failures;
  for (k = 1; k < 60; ++k) {
    if (veldra_path_at(workspace, k / 10.0, &point) != VELDRA_OK ||
        (float)point.downrange_yd != block[k * VELDRA_POINT_FIELDS + VELDRA_FIELD_DOWNRANGE] ||
        (float)point.height_yd != block[k * VELDRA_POINT_FIELDS + VELDRA_FIELD_HEIGHT]) {
      printf("FAIL: the path at %.1f s is not the block's point %d (%.9g)\n", k / 10.0, k,
             point.downrange_yd);
      ++failures;
      break;
    }
  }
  for (t = step_s; t < result.ground.time_to_rest_s + 0.5; t += step_s) {
    const double fastest =
        speed_yd_s(&previous) > speed_yd_s(&point) ? speed_yd_s(&previous) : speed_yd_s(&point);
    if (veldra_path_at(workspace, t, &point) != VELDRA_OK) {
      ++failures;
      break;
    }
    if (distance(&previous, &point) > slack * fastest * step_s + 1e-6) {
      printf("FAIL: the path jumps %.9g yd at %.3f s\n", distance(&previous, &point), t);
      ++failures;
      break;
    }
    previous = point;
  }
  if (point.phase != VELDRA_PHASE_REST || point.downrange_yd != rest_downrange) {
    printf("FAIL: the path ends in phase %d at %.9g yd, not at rest at %.9g\n", point.phase,
           point.downrange_yd, rest_downrange);
    ++failures;
  }
  free(workspace);
  if (failures == 0) {
    printf("core host: the driver carries %.2f yd as the export does, %d results by name, the path "
           "every ms to rest at %.2f yd\n",
           carry, names, rest_downrange);
  }
  return failures;
}

#if defined(_WIN32)
static DWORD WINAPI thread_main(LPVOID argument) {
  run((worker *)argument);
  return 0;
}
#else
static void *thread_main(void *argument) {
  run((worker *)argument);
  return NULL;
}
#endif

int main(void) {
  worker workers[THREADS];
  int t, failures = 0;
#if defined(_WIN32)
  HANDLE threads[THREADS];
#else
  pthread_t threads[THREADS];
#endif
  if (one_shot_host() != 0) return 1;
  make_shots();
  compute_expected();
  if (expected[0][VELDRA_SUMMARY_POINT_COUNT] != 201.0f) {
    printf("FAIL: the export's block has %g points\n", expected[0][VELDRA_SUMMARY_POINT_COUNT]);
    return 1;
  }
  for (t = 0; t < THREADS; ++t) {
    workers[t].index = t;
    workers[t].failures = 0;
    workers[t].first_failure[0] = '\0';
#if defined(_WIN32)
    threads[t] = CreateThread(NULL, 0, thread_main, &workers[t], 0, NULL);
    if (threads[t] == NULL) {
      printf("FAIL: cannot start thread %d\n", t);
      return 1;
    }
#else
    if (pthread_create(&threads[t], NULL, thread_main, &workers[t]) != 0) {
      printf("FAIL: cannot start thread %d\n", t);
      return 1;
    }
#endif
  }
  for (t = 0; t < THREADS; ++t) {
#if defined(_WIN32)
    WaitForSingleObject(threads[t], INFINITE);
    CloseHandle(threads[t]);
#else
    pthread_join(threads[t], NULL);
#endif
    if (workers[t].failures > 0) {
      printf("FAIL: thread %d: %d failures, first: %s\n", t, workers[t].failures,
             workers[t].first_failure);
      failures += workers[t].failures;
    }
  }
  if (failures > 0) return 1;
  printf("core host: %d threads x %d rounds x %d shots, every block equal to the export's\n",
         THREADS, ROUNDS, SHOTS);
  return 0;
}
