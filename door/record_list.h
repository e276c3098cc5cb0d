// A singly linked list of records kept in the order they were added: each
// record owns its Next link, the list holds the head and the tail. Records
// are never removed; they live in the memory they were placed in.
#pragma once

template <class Record>
struct RecordList {
  Record* Head = nullptr;
  Record* Tail = nullptr;

  bool Empty() const { return Head == nullptr; }

  // Appends record (whose Next must be empty) at the tail.
  void Append(Record* record) {
    if (Tail) Tail->Next = record;
    else Head = record;
    Tail = record;
  }

  // Forgets every record (their memory is the arena's to reclaim).
  void Clear() { Head = Tail = nullptr; }
};
