// The store of web/browser_storage.h: named texts (bytes) in the browser's IndexedDB, and
// a Web Lock for the program's exclusive work, held across tabs of the page. Nothing opens
// the database until the learner has chosen something in the settings.
//
// A write is done once its transaction has committed with strict durability (on disk); an
// append reads and writes within one transaction, which no other tab's interleaves. Each
// write also counts up the text's stamp, in the same transaction: its length and that
// number, which tell a change without reading the text. Every failure is given to the
// caller as an error, and its reason kept for error(): the program decides what the
// learner is told. `patience` is how long, in milliseconds, a lock that another tab holds
// is waited for where waiting is asked (the program's); `limit` the largest text read.
const StoreDatabase = "kavor", StoreTexts = "texts", StoreStamps = "stamps",
      StoreLock = "kavor-store";

function createStore({patience, limit}) {
  let database = null;
  let lastError = "";
  let release = null;  // ends the lock the program holds

  function failed(what, error) {
    lastError = `${what}: ${error?.name ?? "Error"} ${error?.message ?? ""}`.trim();
    throw error ?? new Error(what);
  }

  function open() {
    if (database) return database;
    database = new Promise((resolve, reject) => {
      if (!window.indexedDB) throw new Error("no IndexedDB");
      const request = indexedDB.open(StoreDatabase, 2);
      request.onupgradeneeded = () => {
        for (const name of [StoreTexts, StoreStamps]) {
          if (!request.result.objectStoreNames.contains(name)) {
            request.result.createObjectStore(name);
          }
        }
      };
      request.onsuccess = () => {
        // A page of a later version waits for no tab of this one.
        request.result.onversionchange = () => request.result.close();
        resolve(request.result);
      };
      request.onerror = () => reject(request.error);
      request.onblocked = () => reject(new Error("the database is blocked"));
    });
    database.catch(() => {
      database = null;
    });
    return database;
  }

  // Runs `work(texts, give, stamps)` in a transaction and settles once it has committed;
  // what its callbacks throw ends it, with that error.
  async function transaction(mode, work) {
    const db = await open();
    return new Promise((resolve, reject) => {
      const tx = db.transaction([StoreTexts, StoreStamps], mode, {durability: "strict"});
      let result, thrown = null;
      const guarded = (callback) => (...values) => {
        try {
          callback(...values);
        } catch (error) {
          thrown = error;
          tx.abort();
        }
      };
      guarded(work)(tx.objectStore(StoreTexts), (value) => {
        result = value;
      }, tx.objectStore(StoreStamps), guarded);
      tx.oncomplete = () => resolve(result);
      tx.onerror = () => reject(thrown ?? tx.error);
      tx.onabort = () => reject(thrown ?? tx.error ?? new Error("aborted"));
    });
  }

  const bytesOf = (value) => value === undefined ? null : new Uint8Array(value);

  // A text over the limit is refused, never handed on.
  async function read(name) {
    let bytes;
    try {
      bytes = await transaction("readonly", (texts, give) => {
        const request = texts.get(name);
        request.onsuccess = () => give(bytesOf(request.result));
      });
    } catch (error) {
      failed(`reading ${name}`, error);
    }
    if (bytes && bytes.length > limit()) {
      failed(`reading ${name}`, new RangeError(`larger than ${limit()} bytes`));
    }
    return bytes;
  }

  // "LENGTH:COUNT", or null for no text. A text written before stamps were kept has none
  // until its next write: "LENGTH:0".
  async function stamp(name) {
    try {
      return await transaction("readonly", (texts, give, stamps) => {
        const request = stamps.get(name);
        request.onsuccess = () => {
          if (request.result !== undefined) return give(request.result);
          const old = texts.get(name);
          old.onsuccess = () =>
              give(old.result === undefined ? null : `${old.result.byteLength}:0`);
        };
      });
    } catch (error) {
      failed(`stamping ${name}`, error);
    }
  }

  async function write(name, bytes, append) {
    try {
      await transaction("readwrite", (texts, give, stamps, guarded) => {
        const counted = stamps.get(name);
        const put = (text) => {
          texts.put(text, name);
          const count = Number(String(counted.result ?? "0:0").split(":")[1]) || 0;
          stamps.put(`${text.length}:${count + 1}`, name);
        };
        if (!append) {
          counted.onsuccess = guarded(() => put(bytes));
          return;
        }
        const request = texts.get(name);
        request.onsuccess = guarded(() => {
          const old = bytesOf(request.result) ?? new Uint8Array(0);
          const joined = new Uint8Array(old.length + bytes.length);
          joined.set(old);
          joined.set(bytes, old.length);
          put(joined);
        });
      });
    } catch (error) {
      failed(`writing ${name}`, error);
    }
  }

  // Settles with true once the lock is held; it is held until unlock(). With `wait`, a
  // lock that another tab keeps longer than the program's patience is given up on;
  // without, one that another tab holds settles at once with false.
  function lock(wait = true) {
    if (!navigator.locks) {
      try {
        failed("locking", new Error("this browser has no Web Locks"));
      } catch (error) {
        return Promise.reject(error);
      }
    }
    return new Promise((granted, refused) => {
      // The lock is held while this promise is unsettled: until unlock() settles it.
      const hold = (held) => {
        if (!held) return granted(false);
        return new Promise((end) => {
          release = end;
          granted(true);
        });
      };
      const how = wait ? {signal: AbortSignal.timeout(patience())} : {ifAvailable: true};
      navigator.locks.request(StoreLock, how, hold).catch((error) => {
        try {
          failed("locking", error);
        } catch (thrown) {
          refused(thrown);
        }
      });
    });
  }
  async function unlock() {
    const end = release;
    release = null;
    end?.();
  }

  // Work of the page's own (the settings' import) under the same lock, waited for as the
  // program waits.
  const exclusive = (work) =>
      navigator.locks.request(StoreLock, {signal: AbortSignal.timeout(patience())}, work);

  // Days since 1970-01-01 in the learner's own calendar.
  function today() {
    const now = new Date();
    return Math.floor((now.getTime() - now.getTimezoneOffset() * 60000) / 86400000);
  }

  return {read, stamp, write, lock, unlock, exclusive, today, error: () => lastError};
}
