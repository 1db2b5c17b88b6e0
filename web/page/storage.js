// The store of web/browser_storage.h: named texts (bytes) in the browser's IndexedDB, and
// a Web Lock for the program's exclusive work, held across tabs of the page. Nothing opens
// the database until the learner has chosen something in the settings.
//
// A write is done once its transaction has committed with strict durability (on disk); an
// append reads and writes within one transaction, which no other tab's interleaves. Every
// failure is given to the caller as an error, and its reason kept for error(): the program
// decides what the learner is told. `patience` is how long, in milliseconds, a lock that
// another tab holds is waited for (the program's).
const StoreDatabase = "kavor", StoreTexts = "texts", StoreLock = "kavor-store";

function createStore({patience}) {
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
      const request = indexedDB.open(StoreDatabase, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(StoreTexts);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
      request.onblocked = () => reject(new Error("the database is blocked"));
    });
    database.catch(() => {
      database = null;
    });
    return database;
  }

  // Runs `work(texts)` in a transaction and settles once it has committed.
  async function transaction(mode, work) {
    const db = await open();
    return new Promise((resolve, reject) => {
      const tx = db.transaction(StoreTexts, mode, {durability: "strict"});
      let result;
      work(tx.objectStore(StoreTexts), (value) => {
        result = value;
      });
      tx.oncomplete = () => resolve(result);
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error ?? new Error("aborted"));
    });
  }

  const bytesOf = (value) => value === undefined ? null : new Uint8Array(value);

  async function read(name) {
    try {
      return await transaction("readonly", (texts, give) => {
        const request = texts.get(name);
        request.onsuccess = () => give(bytesOf(request.result));
      });
    } catch (error) {
      failed(`reading ${name}`, error);
    }
  }

  async function write(name, bytes, append) {
    try {
      await transaction("readwrite", (texts) => {
        if (!append) {
          texts.put(bytes, name);
          return;
        }
        const request = texts.get(name);
        request.onsuccess = () => {
          const old = bytesOf(request.result) ?? new Uint8Array(0);
          const joined = new Uint8Array(old.length + bytes.length);
          joined.set(old);
          joined.set(bytes, old.length);
          texts.put(joined, name);
        };
      });
    } catch (error) {
      failed(`writing ${name}`, error);
    }
  }

  // Settles once the lock is held; it is held until unlock(). A lock that another tab
  // keeps longer than the program's patience is given up on.
  function lock() {
    if (!navigator.locks) {
      try {
        failed("locking", new Error("this browser has no Web Locks"));
      } catch (error) {
        return Promise.reject(error);
      }
    }
    return new Promise((granted, refused) => {
      // The lock is held while this promise is unsettled: until unlock() settles it.
      const hold = () => new Promise((end) => {
        release = end;
        granted();
      });
      const wait = {signal: AbortSignal.timeout(patience())};
      navigator.locks.request(StoreLock, wait, hold).catch((error) => {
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

  // Work of the page's own (the settings' import) under the same lock.
  const exclusive = (work) => navigator.locks.request(StoreLock, work);

  // Days since 1970-01-01 in the learner's own calendar.
  function today() {
    const now = new Date();
    return Math.floor((now.getTime() - now.getTimezoneOffset() * 60000) / 86400000);
  }

  return {read, write, lock, unlock, exclusive, today, error: () => lastError};
}
