/* osc_flow: a steady stream of OSC values into a mapper on 127.0.0.1, the
 * values that come back counted, and the mapper's processor time.
 *
 * Sends "/glove/bend ,f x" to 127.0.0.1:TO at RATE values a second, spaced
 * evenly by sleeping to absolute deadlines (no busy wait, so the sender costs
 * little beside the peer). x is the value's sequence number, so that a reply
 * that maps it linearly onto itself (any address, first argument a float or
 * an int) tells which value it answers. The values sent during the measured
 * SECONDS (after WARMUP seconds) are counted as they come back on
 * 127.0.0.1:LISTEN, FANOUT replies each; what has not come back DRAIN seconds
 * after the last one is lost. Before the warm-up a value (-1 or -2) is sent
 * every 50 ms until the first reply, so that the peer's start is not measured.
 *
 * Each --pid's threads are sampled (time on a processor, voluntary context
 * switches) at the start and the end of the measured seconds.
 *
 * Output: one line "osc_flow: rate=.. fanout=.. sent=.. expected=.. received=..
 * lost=.. cpu_pct=.. us_per_value=..", then one line per thread that used time.
 *
 * Only ever sends to 127.0.0.1; every loop is bounded.
 */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dirent.h>
#include <errno.h>
#include <math.h>
#include <netinet/in.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#define MAX_PIDS 4
#define MAX_THREADS 256
#define BATCH 64

static int toPort, listenPort, rate = 1000, fanout = 1, readyTimeout = 60;
static double warmupSeconds = 3, measureSeconds = 10, drainSeconds = 1;
static int pids[MAX_PIDS], numPids;

static long firstMeasured, endMeasured; /* sequence numbers [first, end) are counted */
static unsigned char* replies;          /* per measured value, how many replies came (saturating) */
static volatile long repliesTotal, repliesOutside;
static volatile int anyReply, stopReceiving;
static int receiveSocket;

static double now (void)
{
    struct timespec t;
    clock_gettime (CLOCK_MONOTONIC, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

static void sleepUntil (double when)
{
    struct timespec t;
    t.tv_sec = (time_t) when;
    t.tv_nsec = (long) ((when - (double) t.tv_sec) * 1e9);
    while (clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &t, NULL) == EINTR)
        ;
}

/* The first argument of a message, as a number; NAN when it has none. */
static double firstArgument (const unsigned char* data, long size)
{
    long i = 0;
    while (i < size && data[i] != 0)
        ++i;
    i = (i + 4) & ~3L;
    if (i >= size || data[i] != ',')
        return NAN;
    const long tags = i + 1;
    while (i < size && data[i] != 0)
        ++i;
    i = (i + 4) & ~3L;
    if (i + 4 > size)
        return NAN;
    uint32_t word;
    memcpy (&word, data + i, 4);
    word = ntohl (word);
    if (data[tags] == 'f')
    {
        float f;
        memcpy (&f, &word, 4);
        return f;
    }
    if (data[tags] == 'i')
        return (double) (int32_t) word;
    return NAN;
}

static void* receive (void* unused)
{
    (void) unused;
    static unsigned char buffers[BATCH][2048];
    struct mmsghdr messages[BATCH];
    struct iovec vectors[BATCH];

    for (int k = 0; k < BATCH; ++k)
    {
        vectors[k].iov_base = buffers[k];
        vectors[k].iov_len = sizeof buffers[k];
        memset (&messages[k], 0, sizeof messages[k]);
        messages[k].msg_hdr.msg_iov = &vectors[k];
        messages[k].msg_hdr.msg_iovlen = 1;
    }

    while (!stopReceiving)
    {
        const int n = recvmmsg (receiveSocket, messages, BATCH, MSG_WAITFORONE, NULL);
        if (n <= 0)
            continue; /* the receive timeout, to look at stopReceiving */

        for (int k = 0; k < n; ++k)
        {
            const double x = firstArgument (buffers[k], (long) messages[k].msg_len);
            if (isnan (x))
                continue;
            anyReply = 1;
            const long seq = lround (x);
            if (seq >= firstMeasured && seq < endMeasured && fabs (x - (double) seq) < 0.25)
            {
                unsigned char* count = &replies[seq - firstMeasured];
                if (*count < 255)
                    ++*count;
                ++repliesTotal;
            }
            else
            {
                ++repliesOutside;
            }
        }
    }
    return NULL;
}

struct ThreadSample
{
    int pid, tid;
    char name[32];
    long long nanoseconds, switches;
};

static int sampleThreads (struct ThreadSample* samples, int capacity)
{
    int count = 0;
    for (int p = 0; p < numPids; ++p)
    {
        char path[128];
        snprintf (path, sizeof path, "/proc/%d/task", pids[p]);
        DIR* tasks = opendir (path);
        if (tasks == NULL)
            continue;
        struct dirent* entry;
        while ((entry = readdir (tasks)) != NULL && count < capacity)
        {
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
                continue;
            struct ThreadSample* s = &samples[count];
            memset (s, 0, sizeof *s);
            s->pid = pids[p];
            s->tid = atoi (entry->d_name);

            char text[1024];
            snprintf (path, sizeof path, "/proc/%d/task/%d/stat", s->pid, s->tid);
            FILE* file = fopen (path, "r");
            if (file == NULL)
                continue;
            const size_t length = fread (text, 1, sizeof text - 1, file);
            fclose (file);
            text[length] = 0;

            /* "tid (name) state ..." where the name may hold spaces and parentheses. */
            char *open = strchr (text, '('), *close = strrchr (text, ')');
            if (open == NULL || close == NULL || close < open)
                continue;
            const size_t nameLength =
                (size_t) (close - open - 1) < sizeof s->name - 1 ? (size_t) (close - open - 1) : sizeof s->name - 1;
            memcpy (s->name, open + 1, nameLength);
            for (size_t i = 0; i < nameLength; ++i)
                if (s->name[i] == ' ')
                    s->name[i] = '_';
            /* Time on a processor in nanoseconds, finer than the clock ticks of "stat". */
            snprintf (path, sizeof path, "/proc/%d/task/%d/schedstat", s->pid, s->tid);
            if ((file = fopen (path, "r")) == NULL)
                continue;
            const int got = fscanf (file, "%lld", &s->nanoseconds);
            fclose (file);
            if (got != 1)
                continue;

            snprintf (path, sizeof path, "/proc/%d/task/%d/status", s->pid, s->tid);
            if ((file = fopen (path, "r")) != NULL)
            {
                char line[256];
                while (fgets (line, sizeof line, file) != NULL)
                    if (sscanf (line, "voluntary_ctxt_switches: %lld", &s->switches) == 1)
                        break;
                fclose (file);
            }
            ++count;
        }
        closedir (tasks);
    }
    return count;
}

static int sendValue (int socketHandle, const struct sockaddr_in* target, float value)
{
    unsigned char packet[20] = "/glove/bend\0,f\0\0";
    uint32_t word;
    memcpy (&word, &value, 4);
    word = htonl (word);
    memcpy (packet + 16, &word, 4);
    return sendto (socketHandle, packet, sizeof packet, 0, (const struct sockaddr*) target, sizeof *target) ==
           (ssize_t) sizeof packet;
}

static void usage (void)
{
    fprintf (stderr, "usage: osc_flow --to PORT --listen PORT [--rate N] [--fanout N] [--warmup S] [--seconds S]\n"
                     "                [--drain S] [--ready-timeout S] [--pid PID]...\n");
    exit (2);
}

int main (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        const char* option = argv[i];
        if (i + 1 >= argc)
            usage();
        const char* value = argv[++i];
        if (strcmp (option, "--to") == 0)
            toPort = atoi (value);
        else if (strcmp (option, "--listen") == 0)
            listenPort = atoi (value);
        else if (strcmp (option, "--rate") == 0)
            rate = atoi (value);
        else if (strcmp (option, "--fanout") == 0)
            fanout = atoi (value);
        else if (strcmp (option, "--warmup") == 0)
            warmupSeconds = atof (value);
        else if (strcmp (option, "--seconds") == 0)
            measureSeconds = atof (value);
        else if (strcmp (option, "--drain") == 0)
            drainSeconds = atof (value);
        else if (strcmp (option, "--ready-timeout") == 0)
            readyTimeout = atoi (value);
        else if (strcmp (option, "--pid") == 0 && numPids < MAX_PIDS)
            pids[numPids++] = atoi (value);
        else
            usage();
    }
    if (toPort <= 0 || toPort > 65535 || listenPort <= 0 || listenPort > 65535 || rate < 1 || rate > 200000 ||
        fanout < 1 || fanout > 255 || warmupSeconds < 0 || measureSeconds <= 0 || measureSeconds > 600 ||
        drainSeconds < 0 || drainSeconds > 60)
        usage();

    /* Sleeps end when asked, not up to 50 us later. */
    prctl (PR_SET_TIMERSLACK, 1UL, 0, 0, 0);

    struct sockaddr_in target = {0}, local = {0};
    target.sin_family = local.sin_family = AF_INET;
    target.sin_addr.s_addr = local.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    target.sin_port = htons ((uint16_t) toPort);
    local.sin_port = htons ((uint16_t) listenPort);

    const int sendSocket = socket (AF_INET, SOCK_DGRAM, 0);
    receiveSocket = socket (AF_INET, SOCK_DGRAM, 0);
    const int queueBytes = 8 << 20;
    setsockopt (receiveSocket, SOL_SOCKET, SO_RCVBUF, &queueBytes, sizeof queueBytes);
    const struct timeval wake = {0, 100000};
    setsockopt (receiveSocket, SOL_SOCKET, SO_RCVTIMEO, &wake, sizeof wake);
    if (sendSocket < 0 || receiveSocket < 0 || bind (receiveSocket, (const struct sockaddr*) &local, sizeof local) != 0)
    {
        perror ("osc_flow: socket");
        return 1;
    }

    const long warmupValues = lround (warmupSeconds * rate);
    const long measuredValues = lround (measureSeconds * rate);
    firstMeasured = 1 + warmupValues;
    endMeasured = firstMeasured + measuredValues;
    replies = calloc ((size_t) measuredValues, 1);

    pthread_t receiver;
    pthread_create (&receiver, NULL, receive, NULL);

    /* Until the peer answers. */
    const double readyBy = now() + readyTimeout;
    /* Changing values: a mapper may send only when its value changes. */
    for (int probe = 0; !anyReply && now() < readyBy; ++probe)
    {
        sendValue (sendSocket, &target, (float) -(1 + probe % 2));
        usleep (50000);
    }
    if (!anyReply)
    {
        printf ("osc_flow: rate=%d fanout=%d no reply within %d s\n", rate, fanout, readyTimeout);
        stopReceiving = 1;
        pthread_join (receiver, NULL);
        return 1;
    }
    usleep (200000);

    static struct ThreadSample before[MAX_THREADS], after[MAX_THREADS];
    int numBefore = 0, numAfter = 0;
    long sendFailures = 0;
    double measureStart = 0, measureEnd = 0;
    const double interval = 1.0 / rate;
    const double start = now();

    for (long seq = 1; seq < endMeasured; ++seq)
    {
        if (seq == firstMeasured)
        {
            numBefore = sampleThreads (before, MAX_THREADS);
            measureStart = now();
        }
        sleepUntil (start + (double) (seq - 1) * interval);
        if (!sendValue (sendSocket, &target, (float) seq))
            ++sendFailures;
    }
    sleepUntil (start + (double) (endMeasured - 1) * interval);
    measureEnd = now();
    numAfter = sampleThreads (after, MAX_THREADS);

    const double drainBy = now() + drainSeconds;
    while (now() < drainBy && repliesTotal < measuredValues * fanout)
        usleep (10000);
    stopReceiving = 1;
    pthread_join (receiver, NULL);

    long received = 0;
    for (long k = 0; k < measuredValues; ++k)
        received += replies[k] < fanout ? replies[k] : fanout;
    const long expected = measuredValues * fanout;

    const double span = measureEnd - measureStart;
    double total = 0;
    for (int a = 0; a < numAfter; ++a)
        for (int b = 0; b < numBefore; ++b)
            if (after[a].tid == before[b].tid)
                total += (double) (after[a].nanoseconds - before[b].nanoseconds) * 1e-9;

    printf ("osc_flow: rate=%d fanout=%d sent=%ld expected=%ld received=%ld lost=%ld send_failures=%ld "
            "cpu_pct=%.1f us_per_value=%.1f seconds=%.2f\n",
            rate, fanout, measuredValues, expected, received, expected - received, sendFailures, 100.0 * total / span,
            1e6 * total / (double) measuredValues, span);

    for (int a = 0; a < numAfter; ++a)
        for (int b = 0; b < numBefore; ++b)
            if (after[a].tid == before[b].tid && after[a].nanoseconds > before[b].nanoseconds)
                printf ("osc_flow_thread: %-18s %6.1f %% %8.0f wake-ups/s\n", after[a].name,
                        100.0 * (double) (after[a].nanoseconds - before[b].nanoseconds) * 1e-9 / span,
                        (double) (after[a].switches - before[b].switches) / span);

    free (replies);
    return 0;
}
