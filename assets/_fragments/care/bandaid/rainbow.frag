<g fill="none" stroke-width="6"><path d="M 6 66 A 24 24 0 0 1 54 66" stroke="#e8453c"/><path d="M 13 66 A 17 17 0 0 1 47 66" stroke="#ffcf33"/><path d="M 20 66 A 10 10 0 0 1 40 66" stroke="#3a86ff"/>
      <path d="M 106 66 A 24 24 0 0 1 154 66" stroke="#e8453c"/><path d="M 113 66 A 17 17 0 0 1 147 66" stroke="#ffcf33"/><path d="M 120 66 A 10 10 0 0 1 140 66" stroke="#3a86ff"/></g>
      <circle cx="22" cy="22" r="6"/><circle cx="140" cy="22" r="6"/>
